// Formulas that refer to the cells of a worksheet read from CSV text,
// evaluated with the add-in loaded.
#include <string>
#include <vector>

#include "evaluate.h"
#include "formula.h"
#include "module_fixture.h"
#include "sheet_csv.h"

namespace host_tests {
namespace {

using vhost::Value;
using voltaryx::SheetCell;

// Reads CSV text into cells, puts them on the host's sheet and evaluates formulas against them, so
// that A1 in a formula means the first field of the first line.
TEST_F(OpenModule, FormulasReferToTheSheetsCells) {
    std::vector<SheetCell> cells;
    std::string error;
    // The third line starts with an empty field. A3 therefore adds no resistor to A1:A4, shows as
    // 0 by itself, and is refused by CR, which needs arguments above zero.
    ASSERT_TRUE(voltaryx::ReadSheetCsv("1000,1\n2200,\"x\"\n,#N/A\n4700,0\n", cells, error));
    for (const SheetCell& cell : cells) host.SetCell(cell.row, cell.column, cell.value);
    const struct {
        std::string formula;
        std::string output;
    } cases[] = {
        {"ResistorParallel(A1:A4)", "599.767981438515"},
        {"ResistorParallel(A1:A2, A4)", "599.767981438515"},
        {"ResistorParallel(A1:B1)", "0.999000999000999"},
        {"ResistorParallel(A1:B2)", "#VALUE!"},
        {"ResistorParallel(A1:B3)", "#N/A"},
        {"ResistorParallel(A3)", "#VALUE!"},
        {"ResistorParallel(B4, A1)", "#VALUE!"},
        {"CR(B1, B1)", "159.154943091895"},
        {"CR(A3, 1)", "#VALUE!"},
        {"CR(A1:A2, 1)", "#VALUE!"},
        {"A1", "1000"},
        {"A3", "0"},
        {"A1:B2", "{1000,1;2200,\"x\"}"},
    };
    for (const auto& c : cases) {
        std::string output;
        // raw is false here, so 599.7679814385151 comes out with 15 digits, as 599.767981438515.
        ASSERT_TRUE(voltaryx::EvaluateFormulaText(host, c.formula, false, output, error, true)) << error;
        EXPECT_EQ(output, c.output) << c.formula;
    }
}

}  // namespace
}  // namespace host_tests
