// Excel's operators on the command line, run as a user runs the tool:
// Microsoft's own documented results for precedence, coercion and errors,
// calls whose arguments are expressions, cells in arithmetic, and the
// messages for full-width punctuation and names that are no function.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_runs.h"
#include "process.h"

namespace {

using test_support::ProcessResult;
using voltaryx_cli_runs::ExpectRuns;
using voltaryx_cli_runs::Lines;
using voltaryx_cli_runs::SheetFile;
using voltaryx_cli_runs::Voltaryx;

struct Documented {
    std::string formula;
    std::string shown;  // what the cell shows
};

// Each formula with the result Excel's documentation gives for it, in one
// batch, one formula a line:
// [P] "Calculation operators and precedence in Excel" (support.microsoft.com):
//     the order, from the highest: negation, percent, ^, * and /, + and -,
//     &, comparisons, left to right within one; =5+2*3 is 11, =(5+2)*3 is
//     21; ="1"+"2" is 3 (texts converted for +); ="A"&TRUE is ATRUE.
// [K1] Knowledge Base 132686, "Formula returns unexpected positive value":
//     =-2^2 is 4, =-1^2 is 1, =-(2^2) is -4.
// [K2] Knowledge Base 63953, "Combining (coercing) different data value
//     types": with A1 = 10 and A2 = TRUE, ="Number in A1 is "&A1&"." and
//     ="Logical value in A2 is "&A2&"." show the values, ="5"+A1 is 15,
//     =A1+A2 is 11 (in SheetCellsAreOperands below).
// [K3] Knowledge Base 214373: results beyond the largest number (about
//     1E+308) are #NUM! (=9^2345678901), smaller than the smallest are 0.
// [E] Excel's errors: x/0 is #DIV/0!, 0^0 and a negative number to a
//     fraction #NUM!, 0 to a negative power #DIV/0!, a text that is no
//     number in arithmetic #VALUE!, the first error in reading order is the
//     result; arrays of different sizes are expanded, #N/A where an operand
//     has no element.
const Documented kDocumented[] = {
    {"=5+2*3", "11"},                // [P]
    {"=(5+2)*3", "21"},              // [P]
    {"=\"1\"+\"2\"", "3"},           // [P]
    {"=\"A\"&TRUE", "ATRUE"},        // [P]
    {"=-2^2", "4"},                  // [K1]
    {"=-1^2", "1"},                  // [K1]
    {"=-(2^2)", "-4"},               // [K1]
    {"=0-3^2", "-9"},                // [P]: subtraction after ^
    {"=2^3^2", "64"},                // [P]: left to right
    {"=2^50%", "1.4142135623731"},  // [P]: percent before ^
    {"=-50%", "-0.5"},               // [P]
    {"=10/2*5", "25"},               // [P]: left to right
    {"=1+2&3", "33"},                // [P]: + before &
    {"=1&2=12", "FALSE"},            // [P]: & before =, "12" is a text
    {"=1&2=\"12\"", "TRUE"},         // [P]
    {"=3>2=TRUE", "TRUE"},           // [P]: comparisons left to right
    {"=9^2345678901", "#NUM!"},      // [K3]
    {"=1E+308*10", "#NUM!"},         // [K3]
    {"=1E-300/1E+10", "0"},          // [K3]
    {"=1/0", "#DIV/0!"},             // [E]
    {"=0^0", "#NUM!"},               // [E]
    {"=(-8)^(1/3)", "#NUM!"},        // [E]
    {"=0^-1", "#DIV/0!"},            // [E]
    {"=\"a\"+1", "#VALUE!"},         // [E]
    {"=#N/A+1/0", "#N/A"},           // [E]
    {"=1/0+#N/A", "#DIV/0!"},        // [E]
    {"={1,2,3}+{10,20}", "{11,22,#N/A}"},              // [E]
    {"={1,2,3}*{1;2}", "{1,2,3;2,4,6}"},               // [E]
    {"=TRUE+TRUE", "2"},
    {"=\"abc\"=\"ABC\"", "TRUE"},
    {"=1<\"1\"", "TRUE"},
    {"=\"z\"<FALSE", "TRUE"},
    {"=TRUE=1", "FALSE"},
    {"=1/3&\"\"", "0.333333333333333"},
};

TEST(Arithmetic, ExcelsDocumentedResults) {
    std::string input;
    std::string shown;
    for (const Documented& d : kDocumented) {
        input += d.formula + "\n";
        shown += d.shown + "\n";
    }
    const ProcessResult got = Voltaryx({"-"}, input);
    const std::vector<std::string> lines = Lines(got.out);
    ASSERT_EQ(lines.size(), std::size(kDocumented)) << got.err;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], kDocumented[i].shown) << kDocumented[i].formula;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.exitCode, 0);
}

// x^y through the add-in's correctly rounded power: the double nearest the
// exact value (from 80-digit decimal arithmetic), on every target alike.
TEST(Arithmetic, PowersAreCorrectlyRoundedOnEveryTarget) {
    const struct {
        const char* formula;
        const char* raw;
    } cases[] = {
        {"1.85048^-5.795", "0.028254454537645576"}, {"380.427^-4.436", "3.580274860710634e-12"},
        {"0.392074^1.442", "0.2592010274150758"},   {"107.688^-0.945", "0.012011628476664404"},
        {"734.741^3.249", "2051494039.6140945"},    {"37.2391^1.895", "948.5133311253377"},
        {"970.794^0.7864", "223.39669228948526"},   {"968.624^1.926", "564072.5482266407"},
        {"87.5647^-3.868", "3.069525036555077e-08"}, {"0.971338^-3.816", "1.1173638919529345"},
        {"0.365295^0.9876", "0.36988519242032253"}, {"427.29^5.281", "78135200675230.81"},
        {"0.568356^-1.564", "2.4197673785709686"},  {"306.178^0.5879", "28.940371645632343"},
        {"0.524253^2.486", "0.2008069491435118"},   {"1.65884^5.025", "12.72089323922278"},
        {"1.18946^-0.6082", "0.8998543619227003"},  {"631.589^-5.72", "9.583283384953773e-17"},
        {"1.62103^3.66", "5.859158565750621"},      {"539.519^2.988", "145625070.96456912"},
        {"974.442^-0.1128", "0.4601170469655507"},  {"0.0836169^3.059", "0.0005050071620151082"},
        {"0.923382^-4.758", "1.4612188904765753"},  {"1.06265^-2.963", "0.835229258448782"},
        {"1.1^2.2", "1.2332863005546628"},          {"7^(1/3)", "1.912931182772389"},
        // mingw-w64's pow misses these by one unit in the last place.
        {"166.181^5.386", "912118465973.0508"},     {"994.173^-4.533", "2.585264102709093e-14"},
        {"758.214^0.252", "5.317500426289812"},     {"285.632^-3.771", "5.484693055859204e-10"},
    };
    std::string input;
    std::string raw;
    for (const auto& c : cases) {
        input += std::string(c.formula) + "\n";
        raw += std::string(c.raw) + "\n";
    }
    ExpectRuns({{{"--raw", "-"}, input, raw, "", 0}});
}

TEST(Arithmetic, CallsTakeExpressionsAndGiveOperands) {
    ExpectRuns({
        // The rectifier's input power from the output power and efficiency:
        // the same bits as the literal arguments.
        {{"--raw", "GetCin(220*0.9, 50, 10/0.85, 250, 1)"}, "", "13.31418254088957\n", "", 0},
        {{"--raw", "GetCin(198, 50, 11.764705882352942, 250, 1)"}, "", "13.31418254088957\n", "", 0},
        {{"CR(1,1)*2"}, "", "318.30988618379\n", "", 0},
        {{"\"Xc = \"&CR(0.1, 50)&\" ohm\""}, "", "Xc = 31.830988618379 ohm\n", "", 0},
        // A formula that starts with a minus and a letter reads as an
        // option unless it starts with '=' or follows "--".
        {{"--raw", "=-CR(1,1)"}, "", "-159.15494309189498\n", "", 0},
        {{"--raw", "--", "-CR(1,1)"}, "", "-159.15494309189498\n", "", 0},
        {{"-2^2"}, "", "4\n", "", 0},
        {{"CR(0.1, 50) + LR(47, 100)"}, "", "61.3619595621231\n", "", 0},
        // A function's array and text results are operands too.
        {{"RCTTS(10,20,30)*2"}, "", "{10;6.66666666666667;20}\n", "", 0},
        {{"RCTTS(10,20,30)+{1,2}"}, "", "{6,7;4.33333333333333,5.33333333333333;11,12}\n", "", 0},
        {{"\"结果：\"&GetVminIc(220, 50, 10, 4.7, 1)"}, "", "结果：Vmin=248.9V Icrms=0.079A\n", "", 0},
        {{"GetVminIc(220, 50, 10, 4.7, 1)+1"}, "", "#VALUE!\n", "", 0},
        {{"CR(1,1)>LR(47,100)"}, "", "TRUE\n", "", 0},
        {{"CR(1/0, 1)"}, "", "#DIV/0!\n", "", 0},
        // The function form's arguments are expressions as well.
        {{"GetCin", "220*0.9", "50", "10/0.85", "250", "1"}, "", "13.3141825408896\n", "", 0},
        {{"CR", "1", "2^-1"}, "", "318.30988618379\n", "", 0},
    });
}

TEST(Arithmetic, SheetCellsAreOperands) {
    // [K2]: A1 = 10, A2 = TRUE; A3 is empty; A4 a text.
    const SheetFile sheet("10\nTRUE\n\n\"4.7\"\n");
    ExpectRuns({
        {{"--sheet", sheet.Path(), "-"},
         "=\"Number in A1 is \"&A1&\".\"\n=\"Logical value in A2 is \"&A2&\".\"\n=\"5\"+A1\n=A1+A2\n"
         "A3+1\nA3&\"x\"\nA3=0\nA1:A2*2\n(A1:A2)\nA4*2\n-A1%\nResistorParallel((A1))\nA1:A4&\"|\"\n",
         "Number in A1 is 10.\nLogical value in A2 is TRUE.\n15\n11\n1\nx\nTRUE\n{20;2}\n{10;TRUE}\n9.4\n-0.1\n10\n"
         "{\"10|\";\"TRUE|\";\"|\";\"4.7|\"}\n",
         "", 0},
    });
}

TEST(Arithmetic, MessagesNameFullWidthPunctuationAndSuggestNames) {
    ExpectRuns({
        {{"CR(1\xEF\xBC\x8C" "1)"}, "", "\n",
         "voltaryx: formula, position 5: expected ',' or ')' but found a full-width comma '\xEF\xBC\x8C' (U+FF0C): "
         "type ',' instead\n",
         1},
        {{"CR\xEF\xBC\x88" "1,1\xEF\xBC\x89"}, "", "\n",
         "voltaryx: formula, position 3: expected '(' after 'CR' but found a full-width opening parenthesis "
         "'\xEF\xBC\x88' (U+FF08): type '(' instead\n",
         1},
        // A name that is no function is #NAME?, as in a cell, with the
        // registered names it may be a slip of.
        {{"WidthConstraint(1, 10, 35, 0)"}, "", "#NAME?\n",
         "voltaryx: formula, position 1: the add-in registered no function WidthConstraint; did you mean "
         "WidthConstaint?\n",
         0},
        {{"2*getcn(220, 50, 10, 250, 1)"}, "", "#NAME?\n",
         "voltaryx: formula, position 3: the add-in registered no function getcn; did you mean GetCin?\n", 0},
        {{"XR(1,1)"}, "", "#NAME?\n",
         "voltaryx: formula, position 1: the add-in registered no function XR; did you mean CR or LR?\n", 0},
        {{"ResistorParalel(1,2)"}, "", "#NAME?\n",
         "voltaryx: formula, position 1: the add-in registered no function ResistorParalel; did you mean "
         "ResistorParallel?\n",
         0},
        {{"SUM(1,2)"}, "", "#NAME?\n", "voltaryx: formula, position 1: the add-in registered no function SUM\n", 0},
        {{"WidthConstraint", "1", "10", "35", "0"}, "", "#NAME?\n",
         "voltaryx: the add-in registered no function WidthConstraint; did you mean WidthConstaint?\n", 0},
        {{"CR", "1", "LRR(1,1)"}, "", "#NAME?\n",
         "voltaryx: argument 2, position 1: the add-in registered no function LRR; did you mean LR?\n", 0},
        {{"-"}, "CR(1,1)\nIConstraint(1,10,35,0)\nCR(1\xEF\xBC\x8C" "1)\n", "159.154943091895\n#NAME?\n\n",
         "voltaryx: line 2, position 1: the add-in registered no function IConstraint; did you mean IConstaint?\n"
         "voltaryx: line 3, position 5: expected ',' or ')' but found a full-width comma '\xEF\xBC\x8C' (U+FF0C): "
         "type ',' instead\n",
         1},
    });
}

// Operators and names that are no function, spread over several threads,
// come out exactly as one thread gives them.
TEST(Arithmetic, BatchJobsGiveWhatOneJobGives) {
    const std::vector<std::string> formulas = {
        "CR(1,1)*2-LR(47,100)^0.5", "-RCTTS(10,20,30)%", "\"a\"&CR(1,1)&TRUE", "XR(1,1)+1", "1/0",
        "(1+2", "WidthConstraint(1,10,35,0)", "{1,2}+{1;2;3}", "GetVminIc(220,50,10,4.7,1)&\"\"", "CR(1,1)>=159",
    };
    std::string input;
    for (int round = 0; round < 600; ++round) input += formulas[round % formulas.size()] + "\n";
    const ProcessResult one = Voltaryx({"--jobs", "1", "-"}, input);
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(Lines(one.out).size(), 600u);
    EXPECT_EQ(Lines(one.err).size(), 180u);
    const ProcessResult many = Voltaryx({"--jobs", "4", "-"}, input);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(many.exitCode, one.exitCode);
}

}  // namespace
