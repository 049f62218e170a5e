// The command line's formulas read into trees, and values shown as cells
// show them: plain calls, no module loaded.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display.h"
#include "formula.h"

namespace {

using vhost::Value;
using voltaryx::Node;
using voltaryx::NodeKind;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Repeated(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// ---- reading formulas ---------------------------------------------------

struct Reading {
    std::string formula;
    std::string canonical;  // FormulaText of the tree
};

TEST(FormulaReading, FormulasReadAsTheirCanonicalTrees) {
    const Reading cases[] = {
        {"CR(1,1)", "CR(1,1)"},
        {"=cr(1, 1)", "cr(1,1)"},
        {"  = CR ( 1 ,\t1 )  ", "CR(1,1)"},
        {"GetVminIc(220, 50, 10, 4.7, 1)", "GetVminIc(220,50,10,4.7,1)"},
        // Omitted arguments.
        {"CR(1,)", "CR(1,)"},
        {"ResistorParallel(,,100)", "ResistorParallel(,,100)"},
        {"F(, )", "F(,)"},
        // Numbers: signs belong to the literal; too small a number is zero.
        {"F(-1.5e3,+.5,1.,-0,2E+2,007)", "F(-1500,0.5,1,-0,200,7)"},
        {"F(1e-400,-1e-400)", "F(0,-0)"},
        {"-2.5", "-2.5"},
        // Texts, with "" for a quote inside.
        {"F(\"a\"\"b\",\"\",\"电容\")", "F(\"a\"\"b\",\"\",\"电容\")"},
        {"F(true,False)", "F(TRUE,FALSE)"},
        {"F(#null!,#DIV/0!,#value!,#REF!,#name?,#NUM!,#n/a,#getting_data)",
         "F(#NULL!,#DIV/0!,#VALUE!,#REF!,#NAME?,#NUM!,#N/A,#GETTING_DATA)"},
        {"{1, -2 ; \"x\" , #N/A}", "{1,-2;\"x\",#N/A}"},
        {"F({TRUE,false,+3})", "F({TRUE,FALSE,3})"},
        {"{1;2;3}", "{1;2;3}"},
        {"A(B(c.d(_e(1))), 2)", "A(B(c.d(_e(1))),2)"},
        {"TRUE(1)", "TRUE(1)"},
    };
    for (const Reading& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula << ": " << parsed.error.message;
        EXPECT_EQ(voltaryx::FormulaText(parsed.root), c.canonical) << c.formula;
    }
}

TEST(FormulaReading, CallsCountTheirArgumentsAsExcelDoes) {
    const struct {
        std::string formula;
        std::vector<NodeKind> arguments;
    } cases[] = {
        {"F()", {}},
        {"F(  )", {}},
        {"F(,)", {NodeKind::Omitted, NodeKind::Omitted}},
        {"F(1,)", {NodeKind::Constant, NodeKind::Omitted}},
        {"F(,G())", {NodeKind::Omitted, NodeKind::Call}},
    };
    for (const auto& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula;
        ASSERT_EQ(parsed.root.kind, NodeKind::Call) << c.formula;
        std::vector<NodeKind> kinds;
        for (const Node& a : parsed.root.arguments) kinds.push_back(a.kind);
        EXPECT_EQ(kinds, c.arguments) << c.formula;
    }
}

TEST(FormulaReading, ConstantsKeepTheirValues) {
    const struct {
        std::string formula;
        Value value;
    } cases[] = {
        {"0.1", Value::Number(0.1)},
        {"-0", Value::Number(-0.0)},
        {"1.7976931348623157e308", Value::Number(1.7976931348623157e308)},
        {"4.9e-324", Value::Number(4.9e-324)},
        {"\"a\"\"\"", Value::Text(u"a\"")},
        // Characters beyond the 16-bit range become surrogate pairs.
        {"\"\xF0\x9F\x98\x80\"", Value::Text(u"\U0001F600")},
        {"#N/A", Value::Error(xlerrNA)},
        {"{1,\"a\";TRUE,#NUM!}", Value::Array(2, 2, {Value::Number(1), Value::Text(u"a"), Value::Boolean(true),
                                                      Value::Error(xlerrNum)})},
    };
    for (const auto& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula;
        EXPECT_EQ(parsed.root.kind, NodeKind::Constant);
        EXPECT_EQ(parsed.root.value, c.value) << c.formula;
    }
}

struct Malformed {
    std::string formula;
    size_t position;
    std::string message;
};

// Each formula fails to read, at its position with its message.
template <size_t N>
void ExpectRefused(const Malformed (&cases)[N]) {
    for (const Malformed& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_FALSE(parsed.ok) << c.formula;
        EXPECT_EQ(parsed.error.position, c.position) << c.formula;
        EXPECT_EQ(parsed.error.message, c.message) << c.formula;
    }
}

TEST(FormulaReading, MalformedFormulasNameThePositionAndWhatWasExpected) {
    const Malformed cases[] = {
        {"", 1, "empty formula"},
        {"   ", 1, "empty formula"},
        {"=", 2, "expected a value"},
        {"CR(1,1", 7, "expected ')'"},
        {"CR(1,", 6, "expected ')'"},
        {"CR(", 4, "expected ')'"},
        {"CR(1 2)", 6, "expected ',' or ')'"},
        {"CR(1,1))", 8, "expected the end of the formula"},
        {"CR(1,1) CR(1,1)", 9, "expected the end of the formula"},
        {"==CR(1,1)", 2, "unexpected character '='"},
        {"CR(1;2)", 5, "expected ',' or ')'"},
        {"CR(@)", 4, "unexpected character '@'"},
        {"CR(\x01)", 4, "unexpected character U+0001"},
        {"电容(1)", 1, "unexpected character '电'"},
        // Names not followed by '(' would be references or defined names.
        {"A1", 1, "the cell reference A1 needs a sheet (--sheet FILE.csv)"},
        {"Pi", 3, "expected '(' after 'Pi'"},
        {"CR(x, 1)", 5, "expected '(' after 'x'"},
        {"CR", 3, "expected '(' after 'CR'"},
        // Signs stand before any operand.
        {"-", 2, "expected a value"},
        {"CR(-x)", 6, "expected '(' after 'x'"},
        {"+", 2, "expected a value"},
        {"{-x}", 3, "expected a number after '-'"},
        {".", 1, "expected a number"},
        {"1e", 3, "expected the digits of the exponent"},
        {"1e+", 4, "expected the digits of the exponent"},
        {"1e400", 1, "number out of range"},
        {"CR(-1e309)", 4, "number out of range"},
        {"\"abc", 5, "expected '\"' to end the text"},
        {"CR(\"a\"\")", 9, "expected '\"' to end the text"},
        {"#N/", 1, "unknown error value"},
        {"#FOO!", 1, "unknown error value"},
        {"{}", 2, "expected a number, text, boolean or error value in the array"},
        {"{1,}", 4, "expected a number, text, boolean or error value in the array"},
        {"{1,,2}", 4, "expected a number, text, boolean or error value in the array"},
        {"{{1}}", 2, "expected a number, text, boolean or error value in the array"},
        {"{CR(1,1)}", 2, "expected a number, text, boolean or error value in the array"},
        {"{1,2;3}", 7, "array rows of different lengths"},
        {"{1;2,3}", 7, "array rows of different lengths"},
        {"{1,2", 5, "expected '}'"},
        {"{1 2}", 4, "expected ',', ';' or '}'"},
        // Invalid UTF-8: stray continuation, overlong form, surrogate, past
        // U+10FFFF, cut sequence.
        {"CR(\x80)", 4, "invalid UTF-8"},
        {"\"\xC0\xAF\"", 2, "invalid UTF-8"},
        {"\"\xED\xA0\x80\"", 2, "invalid UTF-8"},
        {"\"\xF4\x90\x80\x80\"", 2, "invalid UTF-8"},
        {"\"ab\xE7\x94", 4, "invalid UTF-8"},
    };
    ExpectRefused(cases);
}

TEST(FormulaReading, ExcelsLimitsHold) {
    // Texts of at most 255 UTF-16 characters.
    EXPECT_TRUE(voltaryx::ParseFormula("\"" + Repeated("a", 255) + "\"").ok);
    EXPECT_TRUE(voltaryx::ParseFormula("\"" + Repeated("电", 255) + "\"").ok);
    const voltaryx::Parsed longText = voltaryx::ParseFormula("CR(\"" + Repeated("a", 256) + "\")");
    EXPECT_FALSE(longText.ok);
    EXPECT_EQ(longText.error.position, 4u);
    EXPECT_EQ(longText.error.message, "text longer than 255 characters");
    // 128 characters of four bytes are 256 UTF-16 characters.
    EXPECT_FALSE(voltaryx::ParseFormula("\"" + Repeated("\xF0\x9F\x98\x80", 128) + "\"").ok);

    // 64 nested calls.
    EXPECT_TRUE(voltaryx::ParseFormula(Repeated("F(", 64) + Repeated(")", 64)).ok);
    const voltaryx::Parsed deep = voltaryx::ParseFormula(Repeated("F(", 65) + Repeated(")", 65));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.error.position, 129u);
    EXPECT_EQ(deep.error.message, "more than 64 nested calls");
    const voltaryx::Parsed deeper = voltaryx::ParseFormula(Repeated("F(", 100000));
    EXPECT_FALSE(deeper.ok);
    EXPECT_EQ(deeper.error.message, "formula longer than 8192 characters");

    // 8192 characters.
    EXPECT_TRUE(voltaryx::ParseFormula("\"a\"" + Repeated(" ", 8189)).ok);
    const voltaryx::Parsed longFormula = voltaryx::ParseFormula("\"a\"" + Repeated(" ", 8190));
    EXPECT_FALSE(longFormula.ok);
    EXPECT_EQ(longFormula.error.position, 8193u);
    EXPECT_EQ(longFormula.error.message, "formula longer than 8192 characters");
    EXPECT_FALSE(voltaryx::ParseFormula(Repeated("{1,", 5000)).ok);
}

// Calls of plain numbers are read by a shortcut; a trailing space leaves
// the same text to the parser, which must give the same tree, positions
// included.
bool SameTree(const Node& a, const Node& b) {
    if (a.kind != b.kind || a.name != b.name || a.position != b.position || a.arguments.size() != b.arguments.size()) {
        return false;
    }
    if (a.value != b.value || std::signbit(a.value.number) != std::signbit(b.value.number)) return false;
    for (size_t i = 0; i < a.arguments.size(); ++i) {
        if (!SameTree(a.arguments[i], b.arguments[i])) return false;
    }
    return true;
}

TEST(FormulaReading, CallsOfPlainNumbersReadAsTheParserReadsThem) {
    std::vector<std::string> formulas = {
        "CR(1,2)", "=RCDT(1000,4.7,10,-2.5e-3)", "CR()", "x.y_1(0,-0,0.0,-0.0)", "CR(1.,.5,-.5e+3,1E2)",
        "CR(123456789012345,1234567890123456,0.1234567890123456789)", "CR(1e22,1e23,1e-22,1e-23,9007199254740993)",
        "CR(000000000000000000001.5,1.000000000000000000000)", "CR(4.9e-324,2.4703282292062328e-324,1.7976931348623157e308)",
        "CR(1e-400,1)", "CR(1e400)", "CR(1e,2)", "CR(1,2", "CR(1,2)x", "CR(+1)", "CR(1,,2)", "CR(1;2)", "CR(-,1)",
        "CR(.)", "CR(1e+)", "CR(0x10)", "CR(1.2.3)", "TRUE(1)", "A1(1)"};
    // Random literals around the shortcut's limits: 15 and 16 digits,
    // decimal exponents up to 22 and beyond.
    uint64_t state = 7;
    const auto next = [&state](uint64_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % bound;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string digits;
        for (uint64_t n = 1 + next(17); n > 0; --n) digits.push_back(static_cast<char>('0' + next(10)));
        const size_t point = next(digits.size() + 1);
        std::string literal = (next(2) ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        if (next(2)) literal += "e" + std::to_string(static_cast<int>(next(60)) - 30);
        formulas.push_back("LR(" + literal + ",1)");
    }
    voltaryx::PlainCall call;
    for (const std::string& f : formulas) {
        const voltaryx::Parsed shortcut = voltaryx::ParseFormula(f);
        const voltaryx::Parsed parser = voltaryx::ParseFormula(f + " ");
        ASSERT_EQ(shortcut.ok, parser.ok) << f;
        if (shortcut.ok) {
            EXPECT_TRUE(SameTree(shortcut.root, parser.root)) << f;
        }
        // The call without a tree: the same name and numbers, bit for bit.
        // Every random literal is one it takes.
        const bool plain = voltaryx::ReadPlainCall(f, call);
        if (f.rfind("LR(", 0) == 0) {
            ASSERT_EQ(plain, parser.ok) << f;
        }
        if (!plain) continue;
        ASSERT_TRUE(parser.ok) << f;
        EXPECT_EQ(std::u16string(call.name.begin(), call.name.end()), parser.root.name) << f;
        ASSERT_EQ(call.arguments.size(), parser.root.arguments.size()) << f;
        for (size_t i = 0; i < call.arguments.size(); ++i) {
            EXPECT_EQ(call.arguments[i], parser.root.arguments[i].value) << f;
            EXPECT_EQ(std::signbit(call.arguments[i].number), std::signbit(parser.root.arguments[i].value.number)) << f;
        }
    }
}

TEST(FormulaReading, ArgumentsOfTheFunctionFormStandAlone) {
    const voltaryx::Parsed omitted = voltaryx::ParseArgument("");
    ASSERT_TRUE(omitted.ok);
    EXPECT_EQ(omitted.root.kind, NodeKind::Omitted);
    EXPECT_EQ(voltaryx::ParseArgument("  ").root.kind, NodeKind::Omitted);

    const Reading readings[] = {
        {"-1", "-1"}, {" LR(1000, 1) ", "LR(1000,1)"}, {"\"a b\"", "\"a b\""}, {"{1,2}", "{1,2}"}};
    for (const Reading& c : readings) {
        const voltaryx::Parsed parsed = voltaryx::ParseArgument(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula;
        EXPECT_EQ(voltaryx::FormulaText(parsed.root), c.canonical);
    }

    const Malformed malformed[] = {
        {"1,2", 2, "expected the end of the argument"},
        {"=1", 1, "unexpected character '='"},
        // The argument already stands inside one call.
        {Repeated("F(", 64) + Repeated(")", 64), 127, "more than 64 nested calls"},
    };
    for (const Malformed& c : malformed) {
        const voltaryx::Parsed parsed = voltaryx::ParseArgument(c.formula);
        ASSERT_FALSE(parsed.ok) << c.formula;
        EXPECT_EQ(parsed.error.position, c.position) << c.formula;
        EXPECT_EQ(parsed.error.message, c.message) << c.formula;
    }
}

TEST(FormulaReading, FunctionNamesAreLettersDigitsUnderscoresAndDots) {
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"CR", true},   {"Ltyp_buck_lnkpower", true}, {"_x", true}, {"A.B2", true}, {"", false},
        {"2CR", false}, {".A", false},               {"C R", false}, {"CR(", false}, {"电容", false},
    };
    for (const auto& c : cases) EXPECT_EQ(voltaryx::IsFunctionName(c.name), c.ok) << c.name;
}

// ---- operators ----------------------------------------------------------

// The tree with every operation in brackets: (a+b*c) for a chain, (-x) and
// (x%) for negation and percent applied in turn, [x] for the formula's own
// parentheses.
std::string Structure(const Node& node) {
    switch (node.kind) {
        case NodeKind::Operation: {
            std::string out = "(";
            for (size_t i = 0; i < node.arguments.size(); ++i) {
                if (i > 0) out += voltaryx::OperatorText(node.operators[i - 1]);
                out += Structure(node.arguments[i]);
            }
            return out + ")";
        }
        case NodeKind::Unary: {
            std::string out = Structure(node.arguments[0]);
            for (const voltaryx::Operator op : node.operators) {
                out = op == voltaryx::Operator::Negate ? "(-" + out + ")" : "(" + out + "%)";
            }
            return out;
        }
        case NodeKind::Group:
            return "[" + Structure(node.arguments[0]) + "]";
        case NodeKind::Call: {
            std::string out(node.name.begin(), node.name.end());
            out += "(";
            for (size_t i = 0; i < node.arguments.size(); ++i) out += (i > 0 ? "," : "") + Structure(node.arguments[i]);
            return out + ")";
        }
        default:
            return voltaryx::FormulaText(node);
    }
}

TEST(FormulaReading, OperatorsBindAsExcelsPrecedenceSays) {
    const struct {
        std::string formula;
        std::string structure;
    } cases[] = {
        // Negation, percent, ^, * and /, + and -, &, comparisons; left to
        // right within a level.
        {"1+2*3", "(1+(2*3))"},
        {"1*2+3", "((1*2)+3)"},
        {"8/4/2", "(8/4/2)"},
        {"2^3^2", "(2^3^2)"},
        {"1-2-3", "(1-2-3)"},
        // A minus before a number is the number's sign; before anything
        // else a negation, which binds tighter than ^ and percent.
        {"-2^2", "(-2^2)"},
        {"-x()^2", "((-x())^2)"},
        {"-(2^2)", "(-[(2^2)])"},
        {"0-3^2", "(0-(3^2))"},
        {"-x()%", "((-x())%)"},
        {"2^50%", "(2^(50%))"},
        {"5%%", "((5%)%)"},
        {"-(5)%%", "(((-[5])%)%)"},
        {"2*-3", "(2*-3)"},
        {"2^-x()", "(2^(-x()))"},
        {"--1", "(--1)"},
        {"- - x()", "(-(-x()))"},
        // Unary plus changes nothing.
        {"+x()", "x()"},
        {"+-+x()", "(-x())"},
        {"1+-+-1", "(1+(--1))"},
        {"1&2+3", "(1&(2+3))"},
        {"\"a\"&\"b\"=\"ab\"", "((\"a\"&\"b\")=\"ab\")"},
        {"1<2=TRUE", "(1<2=TRUE)"},
        {"1<>2>=3<=4>5<6", "(1<>2>=3<=4>5<6)"},
        {"(1+2)*3", "([(1+2)]*3)"},
        {"((1))", "[[1]]"},
        {"F(1+2, -G(3)*4%, )", "F((1+2),((-G(3))*(4%)),)"},
        {"{1,2}*{3;4}", "({1,2}*{3;4})"},
        {"TRUE+FALSE", "(TRUE+FALSE)"},
        {" 1 + 2 ", "(1+2)"},
        {"5 %", "(5%)"},
    };
    for (const auto& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula << ": " << parsed.error.message;
        EXPECT_EQ(Structure(parsed.root), c.structure) << c.formula;
    }
}

TEST(FormulaReading, OperatorFormulasReadBackFromTheirCanonicalText) {
    const Reading cases[] = {
        {"1 + 2", "1+2"},
        {"- 5", "-5"},
        {"--5", "--5"},
        {"-(-5)", "-(-5)"},
        {"+\"a\"", "\"a\""},
        {"(1 + 2) * 3 %", "(1+2)*3%"},
        {"1 <> 2", "1<>2"},
        {"1<=2", "1<=2"},
        {"1>=2", "1>=2"},
        {"1e22*1E-5", "1e+22*1e-05"},
        {"CR( 1 , 2 )&\"x\"", "CR(1,2)&\"x\""},
        {"{1,-2}^2", "{1,-2}^2"},
        {"=-CR(1,1)", "-CR(1,1)"},
    };
    for (const Reading& c : cases) {
        const voltaryx::Parsed parsed = voltaryx::ParseFormula(c.formula);
        ASSERT_TRUE(parsed.ok) << c.formula << ": " << parsed.error.message;
        const std::string canonical = voltaryx::FormulaText(parsed.root);
        EXPECT_EQ(canonical, c.canonical) << c.formula;
        const voltaryx::Parsed again = voltaryx::ParseFormula(canonical);
        ASSERT_TRUE(again.ok) << canonical;
        EXPECT_EQ(Structure(again.root), Structure(parsed.root)) << c.formula;
    }
}

TEST(FormulaReading, MalformedOperatorsAndFullWidthPunctuationAreNamed) {
    const Malformed cases[] = {
        {"1+", 3, "expected a value"},
        {"1+*2", 3, "unexpected character '*'"},
        {"*2", 1, "unexpected character '*'"},
        {"1=<2", 3, "unexpected character '<'"},
        {"()", 2, "expected a value"},
        {"(1", 3, "expected ')'"},
        {"(1,2)", 3, "expected ')'"},
        {"1 2", 3, "expected the end of the formula"},
        {"CR(1 2)", 6, "expected ',' or ')'"},
        {"%", 1, "unexpected character '%'"},
        // What a Chinese input method types in its full-width mode.
        {"CR(1\xEF\xBC\x8C" "1)", 5,
         "expected ',' or ')' but found a full-width comma '\xEF\xBC\x8C' (U+FF0C): type ',' instead"},
        {"CR\xEF\xBC\x88" "1,1)", 3,
         "expected '(' after 'CR' but found a full-width opening parenthesis '\xEF\xBC\x88' (U+FF08): type '(' instead"},
        {"CR(1,1\xEF\xBC\x89", 7,
         "expected ',' or ')' but found a full-width closing parenthesis '\xEF\xBC\x89' (U+FF09): type ')' instead"},
        {"CR(1,1)\xEF\xBC\x89", 8,
         "expected the end of the formula but found a full-width closing parenthesis '\xEF\xBC\x89' (U+FF09): type ')' "
         "instead"},
        {"(1\xEF\xBC\x89", 3,
         "expected ')' but found a full-width closing parenthesis '\xEF\xBC\x89' (U+FF09): type ')' instead"},
        {"CR(\xEF\xBC\x91,1)", 4, "found a full-width character '\xEF\xBC\x91' (U+FF11): type '1' instead"},
        {"1\xEF\xBC\x8B" "1", 2,
         "expected the end of the formula but found a full-width character '\xEF\xBC\x8B' (U+FF0B): type '+' instead"},
        {"CR(1,\xE3\x80\x80" "1)", 6, "found a full-width space '\xE3\x80\x80' (U+3000): type ' ' instead"},
        {"\xE2\x80\x9C" "a\xE2\x80\x9D", 1, "found a curly quotation mark '\xE2\x80\x9C' (U+201C): type '\"' instead"},
        {"{1\xEF\xBC\x9B" "2}", 3,
         "expected ',', ';' or '}' but found a full-width semicolon '\xEF\xBC\x9B' (U+FF1B): type ';' instead"},
    };
    ExpectRefused(cases);
    // Inside a text any character is the text's own.
    EXPECT_TRUE(voltaryx::ParseFormula("\"1\xEF\xBC\x8C" "2\"").ok);
}

TEST(FormulaReading, LongChainsStayFlatAndDeepNestingIsRefused) {
    // 4000 additions: one node, however long the chain.
    const voltaryx::Parsed sum = voltaryx::ParseFormula("1" + Repeated("+1", 4000));
    ASSERT_TRUE(sum.ok);
    EXPECT_EQ(sum.root.kind, NodeKind::Operation);
    EXPECT_EQ(sum.root.arguments.size(), 4001u);
    // As many signs as a formula holds: one node too.
    const voltaryx::Parsed signs = voltaryx::ParseFormula(Repeated("-", 8000) + "x()");
    ASSERT_TRUE(signs.ok);
    EXPECT_EQ(signs.root.kind, NodeKind::Unary);
    EXPECT_EQ(signs.root.operators.size(), 8000u);
    EXPECT_EQ(signs.root.arguments[0].kind, NodeKind::Call);

    // 128 levels of parentheses and calls in all, of which at most 64 calls.
    EXPECT_TRUE(voltaryx::ParseFormula(Repeated("(", 128) + "1" + Repeated(")", 128)).ok);
    EXPECT_TRUE(voltaryx::ParseFormula(Repeated("(", 64) + Repeated("F(", 64) + Repeated(")", 128)).ok);
    const Malformed refused[] = {
        {Repeated("(", 129) + "1" + Repeated(")", 129), 129, "more than 128 nested parentheses and calls"},
        {Repeated("(-", 200) + "1", 257, "more than 128 nested parentheses and calls"},
        {Repeated("(", 65) + Repeated("F(", 64) + Repeated(")", 129), 192,
         "more than 128 nested parentheses and calls"},
        {Repeated("F(1+", 65), 257, "more than 64 nested calls"},
        {Repeated("(", 4000), 129, "more than 128 nested parentheses and calls"},
    };
    ExpectRefused(refused);
}

// ---- showing values -----------------------------------------------------

struct Shown {
    double number;
    std::string cell;
    std::string raw;
};

TEST(ValueDisplay, NumbersShowAsCellsShowThemOrInTheirShortestForm) {
    const Shown cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "-0"},
        {1, "1", "1"},
        {-2.5, "-2.5", "-2.5"},
        {100, "100", "100"},
        {159.15494309189498, "159.154943091895", "159.15494309189498"},
        {0.1 + 0.2, "0.3", "0.30000000000000004"},
        {1.0 / 3, "0.333333333333333", "0.3333333333333333"},
        {-2.0 / 3, "-0.666666666666667", "-0.6666666666666666"},
        {0.6931471805599453, "0.693147180559945", "0.6931471805599453"},
        {1234567.5, "1234567.5", "1234567.5"},
        // Fixed up to a decimal exponent of 14, scientific from 15.
        {999999999999999, "999999999999999", "999999999999999"},
        {1e15, "1E+15", "1e+15"},
        {-1e15, "-1E+15", "-1e+15"},
        {1234567890123456, "1.23456789012346E+15", "1234567890123456"},
        {123456789012345678.0, "1.23456789012346E+17", "123456789012345680"},
        {1e100, "1E+100", "1e+100"},
        {1.7976931348623157e308, "1.79769313486232E+308", "1.7976931348623157e+308"},
        // Halves of the 15th digit round away from zero; carries may move
        // the exponent across the boundary.
        {123456789012344.5, "123456789012345", "123456789012344.5"},
        {-123456789012344.5, "-123456789012345", "-123456789012344.5"},
        {999999999999999.5, "1E+15", "999999999999999.5"},
        {99999999999999.98, "100000000000000", "99999999999999.98"},
        // Fixed down to a decimal exponent of -5.
        {0.00001, "0.00001", "1e-05"},
        {0.0000123, "0.0000123", "1.23e-05"},
        {9.999999999999999e-06, "0.00001", "9.999999999999999e-06"},
        {9.99999999999999e-06, "9.99999999999999E-06", "9.99999999999999e-06"},
        {0.000001, "1E-06", "1e-06"},
        {6.98e-15, "6.98E-15", "6.98e-15"},
        {-1.5e-300, "-1.5E-300", "-1.5e-300"},
        {5e-324, "4.94065645841247E-324", "5e-324"},
        // No number that is not finite shows in a cell.
        {kInf, "#NUM!", "inf"},
        {-kInf, "#NUM!", "-inf"},
        {kNaN, "#NUM!", "nan"},
        {-kNaN, "#NUM!", "nan"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(voltaryx::CellNumberText(c.number), c.cell) << c.raw;
        EXPECT_EQ(voltaryx::RawNumberText(c.number), c.raw) << c.raw;
        EXPECT_EQ(voltaryx::DisplayText(Value::Number(c.number), false), c.cell);
        EXPECT_EQ(voltaryx::DisplayText(Value::Number(c.number), true), c.raw);
    }
}

// What a cell shows, from the exact decimal expansion of x (a double has at
// most 767 significant digits): 15 digits rounded half away from zero.
std::string CellTextFromExpansion(double x) {
    char exact[800];
    const int n = std::snprintf(exact, sizeof exact, "%.766e", std::fabs(x));
    std::string digits;
    for (int i = 0; i < n && exact[i] != 'e'; ++i) {
        if (exact[i] != '.') digits.push_back(exact[i]);
    }
    int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = x < 0 ? "-" : "";
    if (exponent >= -5 && exponent <= 14) {
        if (exponent < 0) return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        const auto whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
        return out + digits.substr(0, whole) + "." + digits.substr(whole);
    }
    out += digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + tail;
}

// Random doubles over every magnitude, and the doubles nearest to and
// beside the halves between 15-digit numbers, where the rounding is decided
// by the last bits.
TEST(ValueDisplay, CellDigitsAreTheExactValueRoundedHalfAway) {
    std::mt19937_64 random(20261224);
    std::vector<double> numbers;
    for (int i = 0; i < 12000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(1, 10)(random);
        const int exponent = std::uniform_int_distribution<int>(-12, 18)(random);
        numbers.push_back(mantissa * std::pow(10.0, exponent));
        uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFu;
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        numbers.push_back(any);
    }
    for (int i = 0; i < 8000; ++i) {
        const auto n = std::uniform_int_distribution<uint64_t>(100000000000000u, 999999999999999u)(random);
        const int shift = std::uniform_int_distribution<int>(-24, 2)(random);
        const double half = (static_cast<double>(n) + 0.5) * std::pow(10.0, shift);
        numbers.insert(numbers.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, kInf)});
    }
    // Exact halves, and a carry into the next power of ten.
    numbers.insert(numbers.end(), {123456789012344.5, 999999999999999.5, 99999999999999.95, 0.5, 2.5e-8,
                                   std::nextafter(1e15, 0.0), 1e-8, std::nextafter(1e-8, 0.0)});
    size_t wrong = 0;
    for (const double x : numbers) {
        for (const double signed_x : {x, -x}) {
            const std::string expected = CellTextFromExpansion(signed_x);
            if (voltaryx::CellNumberText(signed_x) != expected && ++wrong <= 10) {
                ADD_FAILURE() << std::hexfloat << signed_x << ": " << voltaryx::CellNumberText(signed_x)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ValueDisplay, OtherValuesShowAsExcelWritesThem) {
    const struct {
        Value value;
        std::string cell;
        std::string raw;
    } cases[] = {
        {Value::Text(u"Vmin=248.9V Icrms=0.079A"), "Vmin=248.9V Icrms=0.079A", "Vmin=248.9V Icrms=0.079A"},
        {Value::Text(u"电容取值太小！"), "电容取值太小！", "电容取值太小！"},
        {Value::Text(u"say \"hi\""), "say \"hi\"", "say \"hi\""},
        {Value::Text(u""), "", ""},
        {Value::Boolean(true), "TRUE", "TRUE"},
        {Value::Boolean(false), "FALSE", "FALSE"},
        {Value::Error(xlerrNull), "#NULL!", "#NULL!"},
        {Value::Error(xlerrDiv0), "#DIV/0!", "#DIV/0!"},
        {Value::Error(xlerrValue), "#VALUE!", "#VALUE!"},
        {Value::Error(xlerrRef), "#REF!", "#REF!"},
        {Value::Error(xlerrName), "#NAME?", "#NAME?"},
        {Value::Error(xlerrNum), "#NUM!", "#NUM!"},
        {Value::Error(xlerrNA), "#N/A", "#N/A"},
        {Value::Error(xlerrGettingData), "#GETTING_DATA", "#GETTING_DATA"},
        {Value::Error(99), "#VALUE!", "#VALUE!"},
        {Value::Empty(), "0", "0"},
        {Value::Missing(), "0", "0"},
        {Value::Array(3, 1, {Value::Number(0.5), Value::Number(1.0 / 3), Value::Number(1)}),
         "{0.5;0.333333333333333;1}", "{0.5;0.3333333333333333;1}"},
        {Value::Array(2, 3,
                      {Value::Number(-0.0), Value::Text(u"a\"b"), Value::Boolean(false), Value::Error(xlerrNA),
                       Value::Number(kInf), Value::Empty()}),
         "{0,\"a\"\"b\",FALSE;#N/A,#NUM!,0}", "{-0,\"a\"\"b\",FALSE;#N/A,inf,0}"},
        {Value::Array(1, 2, {Value::Number(kNaN), Value::Array(1, 1, {Value::Number(1)})}), "{#NUM!,#VALUE!}",
         "{nan,#VALUE!}"},
        // Arrays whose shape does not match their elements are no arrays.
        {Value::Array(2, 2, {Value::Number(1)}), "#VALUE!", "#VALUE!"},
        {Value::Array(0, 0, {}), "#VALUE!", "#VALUE!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(voltaryx::DisplayText(c.value, false), c.cell);
        EXPECT_EQ(voltaryx::DisplayText(c.value, true), c.raw);
    }
}

}  // namespace
