// Checks of the catalogue tables: the type texts spelled from the C++
// types, the rows that differ, the help topics and names as registered, and
// texts that are easy to get wrong. catalogue.cpp checks at compile time
// that the procedures are exported and that every row has one name, one help
// and one letter per argument; these tests look at the texts alone. Rows are
// named by their procedure.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "text.h"

namespace {

typedef std::basic_string<XCHAR> XString;

std::u16string Text(const XString& text) { return vhost::FromXchars(text.data(), text.size()); }

// A text as UTF-8, for failure messages.
std::string Utf8(const XString& text) { return vhost::Utf16ToUtf8(Text(text)); }

// The row of a procedure, failing the test when there is none.
int Row(const XCHAR* procedure) {
    const int row = WorksheetRow(procedure);
    EXPECT_GE(row, 0) << Utf8(procedure);
    return row < 0 ? 0 : row;
}

XString Cell(const XCHAR* procedure, int column) { return WorksheetFuncTable[Row(procedure)][column]; }

TEST(CatalogueTest, TypeTextsAreSpelledFromTheSignatures) {
    const struct {
        const XCHAR* procedure;
        const XCHAR* typeText;
    } cases[] = {
        {XLSTR("ResistorParallel"), XLSTR("UUUUUUUUUUUUUUUUUUUUUUUUUUUUUU$")},
        {XLSTR("Apermm2ToCmils"), XLSTR("BB")},
        {XLSTR("GetCin"), XLSTR("BBBBBH")},
        {XLSTR("LClpft"), XLSTR("UBBBB$")},
        {XLSTR("WindingTemprise"), XLSTR("BBBHBB")},
        {XLSTR("GetVminIc"), XLSTR("UBBBBH$")},
        {XLSTR("ECDeltaTc"), XLSTR("BBBBB")},
        {XLSTR("ECDeltaTj"), XLSTR("BBB")},
        {XLSTR("Ltyp_buck_lnkpower"), XLSTR("UBBBBBBB$")},
        {XLSTR("WidthConstaint"), XLSTR("BBBBH")},
        {XLSTR("RTsa"), XLSTR("BBBBBBBB")},
        {XLSTR("DofC"), XLSTR("UB")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XString(c.typeText), Cell(c.procedure, kTypeTextColumn)) << Utf8(c.procedure);
    }
}

// ResistorParallel comes first and is registered with its first ten texts.
TEST(CatalogueTest, ParallelRowIsFirstWithOneHelpAndTenTexts) {
    const int row = Row(XLSTR("ResistorParallel"));
    EXPECT_EQ(0, row);
    EXPECT_EQ(kFirstArgumentHelpColumn + 1, RegisteredColumns(row));
    EXPECT_EQ(XString(XLSTR("电阻1,电阻2,...")), Cell(XLSTR("ResistorParallel"), kArgumentTextColumn));
    for (int column = kFirstArgumentHelpColumn + 1; column < kWorksheetFuncColumns; ++column) {
        EXPECT_EQ(XString(), XString(WorksheetFuncTable[row][column])) << "column " << column;
    }
    for (int other = 1; other < kWorksheetFuncRows; ++other) {
        EXPECT_EQ(kWorksheetFuncColumns, RegisteredColumns(other)) << "row " << other;
    }
}

TEST(CatalogueTest, ThreadSafeRowsAreTheFiveOfTheOverview) {
    std::set<std::u16string> threadSafe;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        XString type = WorksheetFuncTable[row][kTypeTextColumn];
        if (!type.empty() && type.back() == XCHAR('$')) {
            threadSafe.insert(Text(WorksheetFuncTable[row][kProcedureColumn]));
        }
    }
    EXPECT_EQ((std::set<std::u16string>{u"ResistorParallel", u"LClpft", u"GetVminIc", u"Ltyp_buck_lnkpower",
                                        u"Ltyp_boostbuck_lnkpower"}),
              threadSafe);
}

TEST(CatalogueTest, HelpTopicsRunFrom101To136With124Twice) {
    std::set<int> topics;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const XString procedure = WorksheetFuncTable[row][kProcedureColumn];
        XString topic = WorksheetFuncTable[row][kHelpTopicColumn];
        ASSERT_EQ(3u, topic.size()) << Utf8(procedure) << ": " << Utf8(topic);
        int number = 0;
        for (XCHAR c : topic) {
            ASSERT_TRUE(c >= XCHAR('0') && c <= XCHAR('9')) << Utf8(procedure) << ": " << Utf8(topic);
            number = number * 10 + (c - XCHAR('0'));
        }
        EXPECT_GE(number, 101) << Utf8(procedure);
        EXPECT_LE(number, 136) << Utf8(procedure);
        const bool sharesTopic = procedure == XLSTR("WidthConstaint") || procedure == XLSTR("PowerWorkWR");
        EXPECT_EQ(number == 124, sharesTopic) << Utf8(procedure) << ": topic " << number;
        EXPECT_TRUE(topics.insert(number).second || number == 124)
            << Utf8(procedure) << ": topic " << number << " used twice";
    }
    EXPECT_EQ(36u, topics.size());
}

TEST(CatalogueTest, FunctionTextsAreUniqueIgnoringCase) {
    std::vector<std::u16string> names;
    for (int row = 0; row < kWorksheetFuncRows; ++row) names.push_back(Text(WorksheetFuncTable[row][kFunctionTextColumn]));
    names.push_back(Text(CommandFuncTable[0][kFunctionTextColumn]));
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t k = i + 1; k < names.size(); ++k) {
            EXPECT_FALSE(vhost::SameNameIgnoringCase(names[i], names[k]))
                << vhost::Utf16ToUtf8(names[i]) << " and " << vhost::Utf16ToUtf8(names[k]);
        }
    }
}

TEST(CatalogueTest, ExactTexts) {
    const XCHAR* const skin = XLSTR("SkinDepth");
    // SkinDepth: the second argument help ends in a space.
    EXPECT_EQ(XString(XLSTR("计算铜圆导线的集肤深度mm")), Cell(skin, kFunctionHelpColumn));
    EXPECT_EQ(XString(XLSTR("导线温度℃ ")), Cell(skin, kFirstArgumentHelpColumn + 1));
    // Ltyp_buck_lnkpower: the seventh argument help ends in a space.
    EXPECT_EQ(XString(XLSTR("开关器件的开关频率KHz ")),
              Cell(XLSTR("Ltyp_buck_lnkpower"), kFirstArgumentHelpColumn + 6));
    // PowerWorkWR: Greek theta in the argument names.
    const XCHAR* const power = XLSTR("PowerWorkWR");
    EXPECT_EQ(XString(XLSTR("MaxPower,MaxTemp,OpTemp,TempK,Rθcs,Rθsa,Rθjc")), Cell(power, kArgumentTextColumn));
    EXPECT_EQ(XCHAR(0x03B8), Cell(power, kArgumentTextColumn)[31]);
    EXPECT_EQ(XString(XLSTR("器件结芯到外壳的热阻℃/W，若为0则热阻由最大功率计算出 ")),
              Cell(power, kFirstArgumentHelpColumn + 6));
    // RCDT: the ohm sign U+2126, written as an escape because it looks like
    // the Greek omega U+03A9 of the functions from LClpft to IavStepdown.
    EXPECT_EQ(XString(XLSTR("串联电阻，单位：K\u2126")), Cell(XLSTR("RCDT"), kFirstArgumentHelpColumn));
    EXPECT_EQ(XCHAR(0x2126), Cell(XLSTR("RCDT"), kFirstArgumentHelpColumn)[9]);
    EXPECT_EQ(XCHAR(0x03A9), Cell(XLSTR("RacSine"), kFunctionHelpColumn).back());
    // ResistorParallel.
    const XCHAR* const parallel = XLSTR("ResistorParallel");
    EXPECT_EQ(XString(XLSTR("计算多个电阻并联后的阻值,忽略0和负数")), Cell(parallel, kFunctionHelpColumn));
    EXPECT_EQ(XString(XLSTR("电阻1,电阻2,... 是 1 到 29 您想要计算的电阻值参数.")),
              Cell(parallel, kFirstArgumentHelpColumn));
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
