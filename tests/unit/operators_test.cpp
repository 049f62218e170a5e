// Excel's operators on worksheet values, as plain calls without a module:
// coercions, errors, arrays and the limits of what one result may hold,
// each result compared bit for bit.
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display.h"
#include "formula.h"
#include "host.h"
#include "operators.h"

namespace vhost {
// Failures show values as the tool prints them, numbers exactly.
void PrintTo(const Value& value, std::ostream* out) { *out << voltaryx::DisplayText(value, true); }
}  // namespace vhost

namespace {

using vhost::Value;
using voltaryx::Operator;

// Short builders keep each case on one readable line. They do no coercion: T(u"3") stays a text,
// so turning it into 3 is left to the operator under test.
Value N(double x) { return Value::Number(x); }
Value T(const std::u16string& s) { return Value::Text(s); }
Value B(bool b) { return Value::Boolean(b); }
Value E(int32_t code) { return Value::Error(code); }
Value Row(std::vector<Value> elements) {
    // The count is read before the call because arguments have no fixed order of evaluation:
    // size() written beside std::move(elements) could be read from a vector already moved from.
    const auto n = static_cast<int32_t>(elements.size());
    return Value::Array(1, n, std::move(elements));
}
Value Column(std::vector<Value> elements) {
    // Counted ahead of the move for the same reason as in Row; here the elements become n rows of
    // one column.
    const auto n = static_cast<int32_t>(elements.size());
    return Value::Array(n, 1, std::move(elements));
}

// One row of a case table. The operand order matters even for commutative operators, since it
// decides which of two errors is expected.
struct BinaryCase {
    Operator op;
    Value left;
    Value right;
    Value result;
};

// Uses a non-fatal check, so one wrong case does not hide those after it. The index in the message
// counts from 0 within the table passed in, not across the whole test.
void ExpectBinary(const std::vector<BinaryCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const BinaryCase& c = cases[i];
        EXPECT_EQ(voltaryx::ApplyBinary(c.op, c.left, c.right), c.result)
            << "case " << i << ": operator " << voltaryx::OperatorText(c.op);
    }
}

// Coercion comes before the operation and runs from left to right: "abc" + #N/A gives #VALUE!
// because the left text fails first, and "a" / 0 gives #VALUE! before the divisor is looked at. An
// empty text is not an empty cell: "" + 1 is an error while an empty cell counts as 0. The text
// "TRUE" is not read as a boolean.
TEST(Operators, ArithmeticCoercesAsExcelDoes) {
    // The smallest normal double, about 2.2e-308, marks where results become 0. Times 1 it must
    // survive, while halved it would be subnormal and 0 is expected. The product 1e-300 * 1e-10 =
    // 1e-310 falls below the same bound.
    const double kMin = std::numeric_limits<double>::min();
    ExpectBinary({
        // Texts that read as numbers, booleans as 1 and 0, empty cells as 0.
        {Operator::Add, T(u"3"), N(1), N(4)},
        {Operator::Add, T(u" 1e3 "), B(true), N(1001)},
        {Operator::Subtract, Value::Empty(), B(false), N(0)},
        {Operator::Multiply, T(u"-2.5"), T(u"4"), N(-10)},
        {Operator::Add, T(u""), N(1), E(xlerrValue)},
        {Operator::Add, T(u"abc"), N(1), E(xlerrValue)},
        {Operator::Add, T(u"TRUE"), N(1), E(xlerrValue)},
        // The first error in reading order wins; an operand that is no
        // number is one.
        {Operator::Add, E(xlerrNA), E(xlerrDiv0), E(xlerrNA)},
        {Operator::Add, N(1), E(xlerrNum), E(xlerrNum)},
        {Operator::Add, T(u"abc"), E(xlerrNA), E(xlerrValue)},
        {Operator::Divide, E(xlerrNA), N(0), E(xlerrNA)},
        {Operator::Divide, T(u"a"), N(0), E(xlerrValue)},
        // Division by zero, results too large, too small and negative zero.
        {Operator::Divide, N(1), N(0), E(xlerrDiv0)},
        {Operator::Divide, N(0), Value::Empty(), E(xlerrDiv0)},
        {Operator::Divide, N(1), N(3), N(1.0 / 3)},
        {Operator::Multiply, N(1e308), N(10), E(xlerrNum)},
        {Operator::Subtract, N(-1e308), N(1e308), E(xlerrNum)},
        {Operator::Multiply, N(1e-300), N(1e-10), N(0)},
        {Operator::Divide, N(kMin), N(2), N(0)},
        {Operator::Multiply, N(kMin), N(1), N(kMin)},
        {Operator::Multiply, N(-1), N(0), N(0)},
        {Operator::Add, N(-0.0), N(-0.0), N(0)},
        {Operator::Add, N(0.1), N(0.2), N(0.30000000000000004)},
    });
}

// A negative base needs a whole exponent: (-2)^3 is -8 and (-2)^-2 is 0.25, but (-8)^(1/3) is
// #NUM!, not -2. Zero to the power 0 is #NUM!, whereas zero to a negative power is a division by
// zero. 10^309 is beyond the largest double and gives #NUM!; 10^-400 quietly becomes 0.
TEST(Operators, PowersAreExcelsWithTheAddinsCorrectlyRoundedPower) {
    ExpectBinary({
        {Operator::Power, N(0), N(0), E(xlerrNum)},
        {Operator::Power, N(0), N(-1), E(xlerrDiv0)},
        {Operator::Power, N(0), N(2), N(0)},
        {Operator::Power, N(-8), N(1.0 / 3), E(xlerrNum)},
        {Operator::Power, N(-2), N(0.5), E(xlerrNum)},
        {Operator::Power, N(-2), N(3), N(-8)},
        {Operator::Power, N(-2), N(-2), N(0.25)},
        {Operator::Power, N(10), N(309), E(xlerrNum)},
        {Operator::Power, N(10), N(-400), N(0)},
        {Operator::Power, T(u"2"), B(true), N(2)},
        {Operator::Power, N(2), N(0.5), N(1.4142135623730951)},
        {Operator::Power, N(1.1), N(2.2), N(1.2332863005546628)},
        {Operator::Power, N(7), N(1.0 / 3), N(1.912931182772389)},
    });
}

// Numbers are joined with at most 15 significant digits, so 123456789012345678 becomes
// 1.23456789012346E+17. In that case the expected text is two numbers run together, the second
// being 1E-06.
TEST(Operators, ConcatenationShowsNumbersAsTheGeneralFormat) {
    // One character short of the cell limit: adding "y" fills the cell exactly, and adding "yz"
    // goes one over, which must give an error and not a shortened text.
    const std::u16string longest(vhost::kMaxCellTextCharacters - 1, u'x');
    ExpectBinary({
        {Operator::Concatenate, N(1.0 / 3), T(u""), T(u"0.333333333333333")},
        {Operator::Concatenate, N(1e15), N(-0.5), T(u"1E+15-0.5")},
        {Operator::Concatenate, N(123456789012345678.0), N(1e-6), T(u"1.23456789012346E+171E-06")},
        {Operator::Concatenate, T(u"A"), B(true), T(u"ATRUE")},
        {Operator::Concatenate, Value::Empty(), B(false), T(u"FALSE")},
        {Operator::Concatenate, T(u"电容"), N(4.7), T(u"电容4.7")},
        {Operator::Concatenate, E(xlerrRef), E(xlerrNA), E(xlerrRef)},
        {Operator::Concatenate, T(u"a"), E(xlerrNA), E(xlerrNA)},
        // A cell holds at most 32767 characters.
        {Operator::Concatenate, T(longest), T(u"y"), T(longest + u"y")},
        {Operator::Concatenate, T(longest), T(u"yz"), E(xlerrValue)},
    });
}

// Kinds are ranked before values: any number is less than any text and any text less than any
// boolean, hence 1e308 < "" and "zzz" < FALSE. Nothing is coerced as in arithmetic, so "1" differs
// from 1 and TRUE from 1. Letter case is ignored. Numbers get no tolerance: 0.1 + 0.2 does not
// equal 0.3.
TEST(Operators, ComparisonsOrderNumbersTextsAndBooleans) {
    ExpectBinary({
        {Operator::Equal, T(u"abc"), T(u"ABC"), B(true)},
        {Operator::Less, T(u"a"), T(u"B"), B(true)},
        {Operator::Less, T(u"ab"), T(u"abc"), B(true)},
        {Operator::Greater, T(u"b"), T(u"ABC"), B(true)},
        {Operator::NotEqual, T(u"1"), N(1), B(true)},
        {Operator::Less, N(1e308), T(u""), B(true)},
        {Operator::Less, T(u"zzz"), B(false), B(true)},
        {Operator::Equal, B(true), N(1), B(false)},
        {Operator::Less, B(false), B(true), B(true)},
        {Operator::GreaterOrEqual, N(2), N(2), B(true)},
        {Operator::LessOrEqual, N(3), N(2), B(false)},
        {Operator::Equal, N(0), N(-0.0), B(true)},
        {Operator::Equal, N(0.1 + 0.2), N(0.3), B(false)},
        // An empty cell is 0, "" or FALSE as the other operand is.
        {Operator::Equal, Value::Empty(), N(0), B(true)},
        {Operator::Equal, Value::Empty(), T(u""), B(true)},
        {Operator::Equal, B(false), Value::Empty(), B(true)},
        {Operator::Less, Value::Empty(), T(u"a"), B(true)},
        {Operator::Less, N(-1), Value::Empty(), B(true)},
        {Operator::Equal, Value::Empty(), Value::Empty(), B(true)},
        {Operator::Equal, N(1), E(xlerrNA), E(xlerrNA)},
        {Operator::Equal, E(xlerrDiv0), E(xlerrNA), E(xlerrDiv0)},
    });
}

// The result takes the larger row count and the larger column count. A side with a single row or
// column is repeated along it; any other shortfall is filled with #N/A. So 2 by 2 plus 1 by 3
// gives 2 by 3, the row used twice and the third column #N/A. Elements are listed row by row, and
// an error stays in its own element.
TEST(Operators, ArraysOperateElementByElementWithExcelsExpansion) {
    ExpectBinary({
        {Operator::Add, Row({N(1), N(2), N(3)}), Row({N(1), N(2)}), Row({N(2), N(4), E(xlerrNA)})},
        {Operator::Add, Row({N(1), N(2), N(3)}), Column({N(10), N(20)}),
         Value::Array(2, 3, {N(11), N(12), N(13), N(21), N(22), N(23)})},
        {Operator::Multiply, Value::Array(2, 2, {N(1), N(2), N(3), N(4)}), N(10),
         Value::Array(2, 2, {N(10), N(20), N(30), N(40)})},
        {Operator::Subtract, Value::Array(2, 2, {N(1), N(2), N(3), N(4)}),
         Value::Array(2, 2, {N(1), N(1), N(1), N(1)}), Value::Array(2, 2, {N(0), N(1), N(2), N(3)})},
        {Operator::Add, Value::Array(2, 2, {N(1), N(2), N(3), N(4)}), Row({N(1), N(2), N(3)}),
         Value::Array(2, 3, {N(2), N(4), E(xlerrNA), N(4), N(6), E(xlerrNA)})},
        {Operator::Add, Column({N(1), N(2), N(3)}), Column({N(1), N(2)}), Column({N(2), N(4), E(xlerrNA)})},
        {Operator::Add, Value::Array(1, 1, {N(5)}), Row({N(1), N(2)}), Row({N(6), N(7)})},
        {Operator::Concatenate, T(u"R"), Row({N(1), B(true)}), Row({T(u"R1"), T(u"RTRUE")})},
        {Operator::Multiply, Row({N(1), E(xlerrNA), T(u"x")}), N(2), Row({N(2), E(xlerrNA), E(xlerrValue)})},
        {Operator::Less, Row({N(1), T(u"a")}), N(2), Row({B(true), B(false)})},
        {Operator::Divide, N(1), Row({N(0), N(4)}), Row({E(xlerrDiv0), N(0.25)})},
        // An array whose counts do not match its elements is none.
        {Operator::Add, Value::Array(2, 2, {N(1)}), N(1), E(xlerrValue)},
    });
    // Unary operators keep the shape and coerce each element by itself, so the text that is no
    // number spoils only its own place.
    EXPECT_EQ(voltaryx::ApplyUnary(Operator::Negate, Row({N(1), T(u"2"), T(u"x"), Value::Empty()})),
              Row({N(-1), N(-2), E(xlerrValue), N(0)}));
    EXPECT_EQ(voltaryx::ApplyUnary(Operator::Percent, Column({N(50), B(true)})), Column({N(0.5), N(0.01)}));
}

// Negating 0 or an empty cell is expected to give plain 0, not negative zero. 1e-307 percent would
// be 1e-309, below the smallest normal double, and so becomes 0.
TEST(Operators, NegationAndPercent) {
    const struct {
        Operator op;
        Value operand;
        Value result;
    } cases[] = {
        {Operator::Negate, T(u"3"), N(-3)},
        {Operator::Negate, N(0), N(0)},
        {Operator::Negate, Value::Empty(), N(0)},
        {Operator::Negate, B(true), N(-1)},
        {Operator::Negate, T(u"a"), E(xlerrValue)},
        {Operator::Negate, E(xlerrRef), E(xlerrRef)},
        {Operator::Percent, N(3), N(0.03)},
        // 57% is 0.57, as the literal reads: 57 / 100, not 57 * 0.01.
        {Operator::Percent, N(57), N(0.57)},
        {Operator::Percent, N(-5), N(-0.05)},
        {Operator::Percent, N(1e-307), N(0)},
        {Operator::Percent, E(xlerrNA), E(xlerrNA)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(voltaryx::ApplyUnary(c.op, c.operand), c.result) << voltaryx::OperatorText(c.op);
    }
}

TEST(Operators, ResultsLargerThanTheHostHoldsAreRefused) {
    // 2048 by 2048 cells are more than two full columns.
    std::vector<Value> row(2048, N(1));
    std::vector<Value> column(2048, N(1));
    // Row and Column take their vectors by value, so both originals stay intact here and can be
    // used again below.
    EXPECT_EQ(voltaryx::ApplyBinary(Operator::Add, Row(row), Column(column)), E(xlerrValue));
    // 1024 by 2048 are not.
    column.resize(1024);
    // 1024 * 2048 = 2097152 elements, exactly two columns of 1048576 rows, so this is the largest
    // size the check above leaves room for.
    const Value sum = voltaryx::ApplyBinary(Operator::Add, Row(row), Column(column));
    // Fatal, because a refused result would be an error value and its element count would say
    // nothing useful.
    ASSERT_EQ(sum.kind, vhost::Kind::Array);
    EXPECT_EQ(sum.elements.size(), 1024u * 2048u);
    // Texts of more than the host's memory budget in one result fail for
    // want of memory instead of taking all there is.
    const std::vector<Value> texts(16, T(std::u16string(16000, u'x')));
    // 16 * 1024 = 16384 elements, far below the count accepted above, and each text of 16001
    // characters fits a cell. Only the total is too large: about 262 million characters, or 524 MB
    // at two bytes each.
    const std::vector<Value> many(1024, T(u"y"));
    // Unlike too many elements, which answer #VALUE!, running over the memory budget leaves as an
    // exception, so callers have to handle both.
    EXPECT_THROW(voltaryx::ApplyBinary(Operator::Concatenate, Row(texts), Column(many)), std::bad_alloc);
}

}  // namespace
