// Checks of the catalogue tables that hold across rows: argument
// names, helps and type letters agree, help topics and names are as
// registered, and a few texts are exact. catalogue.cpp checks at compile time
// that the procedures are exported, that the type texts match exports.h and
// that function texts equal procedures; these tests look at the texts alone.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "text.h"

namespace {

typedef std::basic_string<XCHAR> XString;

constexpr int kTypeColumn = 1;
constexpr int kFunctionColumn = 2;
constexpr int kArgumentColumn = 3;
constexpr int kMacroTypeColumn = 4;
constexpr int kCategoryColumn = 5;
constexpr int kShortcutColumn = 6;
constexpr int kHelpTopicColumn = 7;
constexpr int kFirstArgumentHelpColumn = 9;

const XCHAR* Cell(int row, int column) { return WorksheetFuncTable[row][column]; }

std::u16string Text(const XString& text) { return vhost::FromXchars(text.data(), text.size()); }

// A text as UTF-8, for failure messages.
std::string Utf8(const XString& text) { return vhost::Utf16ToUtf8(Text(text)); }

// The names of a comma-separated argument text; none for an empty text.
int NameCount(const XString& argumentText) {
    if (argumentText.empty()) return 0;
    int names = 1;
    for (XCHAR c : argumentText) {
        if (c == XCHAR(',')) ++names;
    }
    return names;
}

// The argument letters of a type text: every letter after the result letter,
// with "F%" counted as one and a trailing '$' ignored; -1 for a text that is
// not made of the letters B, H, U and F% alone.
int ArgumentLetterCount(const XString& typeText) {
    int letters = 0;
    size_t i = 0;
    while (i < typeText.size()) {
        XCHAR c = typeText[i];
        if (c == XCHAR('B') || c == XCHAR('H') || c == XCHAR('U')) {
            ++i;
        } else if (c == XCHAR('F') && i + 1 < typeText.size() && typeText[i + 1] == XCHAR('%')) {
            i += 2;
        } else if (c == XCHAR('$') && i + 1 == typeText.size()) {
            break;
        } else {
            return -1;
        }
        ++letters;
    }
    return letters - 1;
}

// The argument helps of a row up to its first empty one; fails when a
// non-empty help follows an empty one.
int ArgumentHelpCount(int row) {
    int helps = 0;
    while (kFirstArgumentHelpColumn + helps < kWorksheetFuncColumns &&
           Cell(row, kFirstArgumentHelpColumn + helps)[0] != 0) {
        ++helps;
    }
    for (int column = kFirstArgumentHelpColumn + helps; column < kWorksheetFuncColumns; ++column) {
        EXPECT_EQ(XString(), XString(Cell(row, column)))
            << "row " << row << ": argument help after an empty one, column " << column;
    }
    return helps;
}

TEST(CatalogueTest, ArgumentHelpsMatchArgumentNames) {
    for (int row = 1; row < kWorksheetFuncRows; ++row) {
        EXPECT_EQ(NameCount(Cell(row, kArgumentColumn)), ArgumentHelpCount(row))
            << "row " << row << " " << Utf8(Cell(row, 0));
    }
}

TEST(CatalogueTest, ParallelRowHasOneHelpAndNothingBeyondItsTenTexts) {
    EXPECT_EQ(1, ArgumentHelpCount(0));
    for (int column = kParallelRowColumns; column < kWorksheetFuncColumns; ++column) {
        EXPECT_EQ(XString(), XString(Cell(0, column))) << "column " << column;
    }
}

TEST(CatalogueTest, TypeTextsHaveOneLetterPerArgumentName) {
    for (int row = 1; row < kWorksheetFuncRows; ++row) {
        EXPECT_EQ(NameCount(Cell(row, kArgumentColumn)), ArgumentLetterCount(Cell(row, kTypeColumn)))
            << "row " << row << " " << Utf8(Cell(row, 0)) << ": type text "
            << Utf8(Cell(row, kTypeColumn));
    }
}

// Its type text is checked against its 29 parameters at compile time.
TEST(CatalogueTest, ParallelRowNamesItsRecordsWithThreeNames) {
    EXPECT_EQ(3, NameCount(Cell(0, kArgumentColumn)));
    EXPECT_EQ(XString(XLSTR("电阻1,电阻2,...")), XString(Cell(0, kArgumentColumn)));
}

TEST(CatalogueTest, ThreadSafeRowsAreTheFiveOfTheOverview) {
    std::vector<int> threadSafe;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        XString type = Cell(row, kTypeColumn);
        if (!type.empty() && type.back() == XCHAR('$')) threadSafe.push_back(row);
    }
    EXPECT_EQ((std::vector<int>{0, 4, 15, 20, 21}), threadSafe);
}

TEST(CatalogueTest, HelpTopicsRunFrom101To136With124Twice) {
    std::set<int> topics;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        XString topic = Cell(row, kHelpTopicColumn);
        ASSERT_EQ(3u, topic.size()) << "row " << row << ": " << Utf8(topic);
        int number = 0;
        for (XCHAR c : topic) {
            ASSERT_TRUE(c >= XCHAR('0') && c <= XCHAR('9')) << "row " << row << ": " << Utf8(topic);
            number = number * 10 + (c - XCHAR('0'));
        }
        EXPECT_GE(number, 101) << "row " << row;
        EXPECT_LE(number, 136) << "row " << row;
        EXPECT_EQ(number == 124, row == 22 || row == 24) << "row " << row << ": topic " << number;
        EXPECT_TRUE(topics.insert(number).second || number == 124)
            << "row " << row << ": topic " << number << " used twice";
    }
    EXPECT_EQ(36u, topics.size());
}

TEST(CatalogueTest, FunctionTextsAreUniqueIgnoringCase) {
    std::vector<std::u16string> names;
    for (int row = 0; row < kWorksheetFuncRows; ++row) names.push_back(Text(Cell(row, kFunctionColumn)));
    names.push_back(Text(CommandFuncTable[0][kFunctionColumn]));
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t k = i + 1; k < names.size(); ++k) {
            EXPECT_FALSE(vhost::SameNameIgnoringCase(names[i], names[k]))
                << vhost::Utf16ToUtf8(names[i]) << " and " << vhost::Utf16ToUtf8(names[k]);
        }
    }
}

TEST(CatalogueTest, FixedColumnsOfEveryWorksheetRow) {
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        EXPECT_EQ(XString(XLSTR("1")), XString(Cell(row, kMacroTypeColumn))) << "row " << row;
        EXPECT_EQ(XString(XLSTR("VoltaryxXLL")), XString(Cell(row, kCategoryColumn))) << "row " << row;
        EXPECT_EQ(XString(), XString(Cell(row, kShortcutColumn))) << "row " << row;
    }
}

// Excel takes at most 255 characters per registration text.
TEST(CatalogueTest, EveryTextFitsExcelsLimit) {
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        for (int column = 0; column < kWorksheetFuncColumns; ++column) {
            EXPECT_LE(XString(Cell(row, column)).size(), 255u) << "row " << row << " column " << column;
        }
    }
    for (int column = 0; column < kCommandFuncColumns; ++column) {
        EXPECT_LE(XString(CommandFuncTable[0][column]).size(), 255u) << "column " << column;
    }
}

TEST(CatalogueTest, ExactTexts) {
    // Row 5, SkinDepth: the second argument help ends in a space.
    EXPECT_EQ(XString(XLSTR("计算铜圆导线的集肤深度mm")), XString(Cell(5, 8)));
    EXPECT_EQ(XString(XLSTR("导线温度℃ ")), XString(Cell(5, 10)));
    // Row 20, Ltyp_buck_lnkpower: the seventh argument help ends in a space.
    EXPECT_EQ(XString(XLSTR("开关器件的开关频率KHz ")), XString(Cell(20, 15)));
    // Row 24, PowerWorkWR: Greek theta in the argument names.
    EXPECT_EQ(XString(XLSTR("MaxPower,MaxTemp,OpTemp,TempK,Rθcs,Rθsa,Rθjc")),
              XString(Cell(24, kArgumentColumn)));
    EXPECT_EQ(XCHAR(0x03B8), Cell(24, kArgumentColumn)[31]);
    EXPECT_EQ(XString(XLSTR("器件结芯到外壳的热阻℃/W，若为0则热阻由最大功率计算出 ")),
              XString(Cell(24, 15)));
    // Row 29, RCDT: the ohm sign U+2126, written as an escape because it looks
    // like the Greek omega U+03A9 of rows 4 to 14.
    EXPECT_EQ(XString(XLSTR("串联电阻，单位：K\u2126")), XString(Cell(29, 9)));
    EXPECT_EQ(XCHAR(0x2126), Cell(29, 9)[9]);
    EXPECT_EQ(XCHAR(0x03A9), XString(Cell(6, 8)).back());
    // Row 0, ResistorParallel.
    EXPECT_EQ(XString(XLSTR("计算多个电阻并联后的阻值,忽略0和负数")), XString(Cell(0, 8)));
    EXPECT_EQ(XString(XLSTR("电阻1,电阻2,... 是 1 到 29 您想要计算的电阻值参数.")), XString(Cell(0, 9)));
}

// Its type text is checked against getVER's signature at compile time.
TEST(CatalogueTest, CommandRow) {
    const XCHAR* expected[kCommandFuncColumns] = {XLSTR("getVER"), nullptr,
                                                  XLSTR("GetVER"), XLSTR(""),
                                                  XLSTR("2"),      XLSTR("Generic Add-In"),
                                                  XLSTR("o")};
    for (int column = 0; column < kCommandFuncColumns; ++column) {
        if (expected[column] == nullptr) continue;
        EXPECT_EQ(XString(expected[column]), XString(CommandFuncTable[0][column])) << "column " << column;
    }
}

}  // namespace
