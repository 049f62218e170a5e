// Formulas of the command line evaluated with the add-in loaded.
#include <string>

#include "evaluate.h"
#include "module_fixture.h"

namespace host_tests {
namespace {

TEST_F(OpenModule, FormulaTextsEvaluateThroughTheHost) {
    const struct {
        std::string formula;
        bool raw;
        std::string output;
    } cases[] = {
        {"CR(1,1)", false, "159.154943091895"},
        {"=cr(1, 1)", true, "159.15494309189498"},
        {"CR(\"1\", TRUE)", false, "159.154943091895"},
        {"CR(#N/A, 1)", false, "#N/A"},
        {"CR(1, #DIV/0!)", false, "#DIV/0!"},
        {"CR(1,)", false, "#VALUE!"},
        {"CR(1)", false, "#VALUE!"},
        {"CR(\"one\",1)", false, "#VALUE!"},
        {"CR({1,2},1)", false, "159.154943091895"},
        {"LR(CR(1,1),1)", true, "1"},
        {"RCDT(10,100,12,6)", true, "0.6931471805599453"},
        {"RCDT(10,100,12,12)", false, "0"},
        {"RCDT(10,100,12,12)", true, "-0"},
        {"RCCT(10,100,12,12)", false, "#NUM!"},
        // A function's infinity or not-a-number reaches the cell, and any
        // call around it, as #NUM!: a number argument given it is not
        // passed on, a value record argument receives the error.
        {"RCCT(10,100,12,12)", true, "#NUM!"},
        {"RCCT(10,100,12,13)", true, "#NUM!"},
        {"CR(CR(1e-300,1e-300),1)", true, "#NUM!"},
        {"CR(1,CR(1e-300,1e-300))", false, "#NUM!"},
        // As for ResistorParallel(#NUM!): an error alone sums nothing.
        {"ResistorParallel(CR(1e-300,1e-300))", false, "#VALUE!"},
        {"ResistorParallel(1,RCCT(10,100,12,13))", false, "#NUM!"},
        {"RCTTS(CR(1e-300,1e-300),1,1)", false, "#NUM!"},
        {"WindingTemprise(1,2,RCCT(10,100,12,12),20,25)", false, "#NUM!"},
        {"NoSuchFunction(1)", false, "#NAME?"},
        {"CR(NoSuchFunction(),1)", false, "#NAME?"},
        // Commands are not worksheet functions.
        {"GetVER()", false, "#NAME?"},
        {"{1,\"a\";TRUE,#N/A}", false, "{1,\"a\";TRUE,#N/A}"},
        {"\"文字\"", false, "文字"},
    };
    for (const auto& c : cases) {
        std::string output = "stale";
        std::string error = "stale";
        EXPECT_TRUE(voltaryx::EvaluateFormulaText(host, c.formula, c.raw, output, error)) << c.formula;
        EXPECT_EQ(output, c.output) << c.formula;
        EXPECT_EQ(error, "") << c.formula;
    }
}

TEST_F(OpenModule, FormulaTextsThatDoNotReadGiveTheirError) {
    std::string output = "stale";
    std::string error;
    EXPECT_FALSE(voltaryx::EvaluateFormulaText(host, "CR(1,1", false, output, error));
    EXPECT_EQ(output, "");
    EXPECT_EQ(error, "position 7: expected ')'");
}

}  // namespace
}  // namespace host_tests
