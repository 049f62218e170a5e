// Worksheets read from CSV text, and cell references read from formulas:
// plain calls, no module loaded.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formula.h"
#include "sheet_csv.h"

namespace {

using vhost::Value;
using voltaryx::SheetCell;

// Empty fields yield no cell but still take a column, and a blank line still takes a row. The
// second line therefore starts at column 1, and the text after the blank line lands in row 3. A
// line break inside quotes stays in the text and starts no new row.
TEST(SheetCsv, ReadsNumbersTextsBooleansErrorsAndEmptyCells) {
    std::vector<SheetCell> cells;
    std::string error;
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows, so the digits of 100 would become part of it.
    ASSERT_TRUE(voltaryx::ReadSheetCsv("\xEF\xBB\xBF" "100,\"4,7k\",TRUE\r\n,#N/A,\"100\"\n\n\"a\"\"b\nc\",false,x y,-1e3\n", cells, error))
        << error;
    // Quotes decide the kind: the bare 100 is a number, the quoted one a text.
    const std::vector<SheetCell> expected = {
        {0, 0, Value::Number(100)},       {0, 1, Value::Text(u"4,7k")},    {0, 2, Value::Boolean(true)},
        {1, 1, Value::Error(xlerrNA)},    {1, 2, Value::Text(u"100")},     {3, 0, Value::Text(u"a\"b\nc")},
        {3, 1, Value::Boolean(false)},    {3, 2, Value::Text(u"x y")},     {3, 3, Value::Number(-1000)},
    };
    // The loop indexes both lists by the size of the first, so a difference in size has to end the
    // test here.
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].row, expected[i].row) << i;
        EXPECT_EQ(cells[i].column, expected[i].column) << i;
        EXPECT_EQ(cells[i].value, expected[i].value) << i;
    }
    // The list still holds the nine cells of the first reading, so this also shows that a reading
    // replaces what was there.
    ASSERT_TRUE(voltaryx::ReadSheetCsv("", cells, error));
    EXPECT_TRUE(cells.empty());
}

TEST(SheetCsv, RefusesWhatIsNotCsvNamingTheLine) {
    const struct {
        // A std::string, since the UTF-16 cases contain NUL bytes and need their explicit lengths.
        // In the column case 16384 commas put the 1 in column 16385, one past the last.
        std::string text;
        std::string error;
    } cases[] = {
        {"1\n2\n\"open\n", "line 3: a quoted field is not closed"},
        {"1\n\"a\"b\n", "line 2: text after a closing quote"},
        {std::string(16384, ',') + "1\n", "line 1: more columns than a worksheet has"},
        // UTF-16, little- and big-endian, as Excel saves "Unicode Text".
        {std::string("\xFF\xFE" "1\0\n\0", 6), "line 1: the file is UTF-16 text; save it as CSV UTF-8"},
        {std::string("\xFE\xFF\0" "1\0\n", 6), "line 1: the file is UTF-16 text; save it as CSV UTF-8"},
        {std::string("\xEF\xBB\xBF\xFE\xFF\0" "1\0\n", 9), "line 1: the file is UTF-16 text; save it as CSV UTF-8"},
    };
    for (const auto& c : cases) {
        std::vector<SheetCell> cells;
        std::string error;
        EXPECT_FALSE(voltaryx::ReadSheetCsv(c.text, cells, error));
        EXPECT_EQ(error, c.error);
        // In the first case two good lines come before the open quote, yet none of their cells
        // remain.
        EXPECT_TRUE(cells.empty());
    }
}

// Cells handed on as they are read: a cell the receiver cannot keep stops
// the reading at its line, and no later cell is handed on.
TEST(SheetCsv, StopsAtACellThatCannotBeKept) {
    std::vector<int32_t> rows;
    std::string error;
    const auto keepTwo = [&](int32_t row, int32_t, Value&) {
        if (rows.size() == 2) return false;
        rows.push_back(row);
        return true;
    };
    EXPECT_FALSE(voltaryx::ReadSheetCsv("1\n2\n3\n4\n", keepTwo, error));
    EXPECT_EQ(error, "line 3: no memory left for the cells");
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 1}));
}

TEST(CellReferences, ReadAsRectanglesOnlyWithASheet) {
    const struct {
        std::string formula;
        std::string canonical;
    } cases[] = {
        {"ResistorParallel(A1)", "ResistorParallel(A1)"},
        {"ResistorParallel(b10:a1, XFD1048576)", "ResistorParallel(A1:B10,XFD1048576)"},
        {"ResistorParallel(A1 : C3)", "ResistorParallel(A1:C3)"},
    };
    for (const auto& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula, true);
        ASSERT_TRUE(parsed.ok) << c.formula << ": " << parsed.error.message;
        EXPECT_EQ(voltaryx::FormulaText(parsed.root), c.canonical);
        const voltaryx::Parsed withoutSheet = voltaryx::ParseFormula(c.formula, false);
        EXPECT_FALSE(withoutSheet.ok);
        // Positions count from 1: sixteen letters and the parenthesis come first, so 18 is where
        // the reference starts.
        EXPECT_EQ(withoutSheet.error.position, 18u);
    }
    // Names that are no cells stay names: a call needs its parentheses.
    for (const char* formula : {"CR(XFE1,1)", "CR(A0,1)", "CR(A1048577,1)", "CR(AB,1)", "CR(A1:B,1)"}) {
        // Column XFE and row 1048577 are one past the last, row 0 is before the first, and AB and
        // the corner B have no row number.
        EXPECT_FALSE(voltaryx::ParseFormula(formula, true).ok) << formula;
    }
}

}  // namespace
