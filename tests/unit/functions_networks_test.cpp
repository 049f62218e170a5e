// Delta-star transforms and plane geometry.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "constants.h"
#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectResult;
using function_tests::ExpectSameDouble;
using function_tests::Expected;
using function_tests::Number;
using function_tests::ValueError;

// NaN compares false with every number, so a check written as x <= 0 would let it through. The
// rows that use it hold the functions to refusing it like 0 or -1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The calling convention is part of the pointer type. Both transforms share this signature, so one
// table can mix the two directions.
typedef LPXLOPER12(XLL_CALL* TransformFunction)(double, double, double);

// a, b and c go in as arguments in that order; first, second and third are the column read from
// the top.
struct TransformCase {
    const char* name;
    TransformFunction function;
    double a, b, c;
    double first, second, third;
};

// Checks a column of three numbers and hands the record back for release.
void ExpectColumn(const TransformCase& row, LPXLOPER12 record) {
    // ASSERT returns from this helper on a mismatch, so the array member of the union is not read
    // from a record of another type. The caller's loop still goes on to its next row.
    ASSERT_EQ(record->xltype, xltypeMulti | xlbitDLLFree);
    ASSERT_EQ(record->val.array.rows, 3);
    ASSERT_EQ(record->val.array.columns, 1);
    const XLOPER12* elements = record->val.array.lparray;
    const double expected[3] = {row.first, row.second, row.third};
    for (int i = 0; i < 3; ++i) {
        // The release bit sits on the outer record alone; the elements are plain numbers without
        // it.
        EXPECT_EQ(elements[i].xltype, xltypeNum);
        ExpectSameDouble(expected[i], elements[i].val.num);
    }
    // Release comes last because elements points into the record.
    xlAutoFree12(record);
}

TEST(NetworkTransforms, GiveTheThreeResistancesTopToBottom) {
    // From 10, 20, 30 (sum 60) the star is 10*30/60 = 5, 10*20/60 = 3.33 and 20*30/60 = 10. Back
    // from star 5, 10, 20 the pair products add up to 350, divided by the third, first and second
    // argument: 17.5, 70, 35. The unequal values matter, since equal ones would hide a swapped
    // order.
    const TransformCase cases[] = {
        {"delta to star, equal", RCTTS, 30, 30, 30, 10, 10, 10},
        {"delta to star", RCTTS, 10, 20, 30, 5, 3.3333333333333335, 10},
        {"star to delta, equal", RCSTT, 10, 10, 10, 30, 30, 30},
        {"star to delta", RCSTT, 5, 10, 20, 17.5, 70, 35},
        {"star of 10, 20, 30 back to delta", RCSTT, 5, 3.3333333333333335, 10, 10, 20, 30},
    };
    for (const TransformCase& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectColumn(row, row.function(row.a, row.b, row.c));
    }
}

TEST(NetworkTransforms, RefuseANonPositiveResistanceWithOneError) {
    const double bad[] = {0, -1, kNaN};
    for (TransformFunction function : {RCTTS, RCSTT}) {
        for (int position = 0; position < 3; ++position) {
            for (double value : bad) {
                // Built afresh for each value, so exactly one argument is bad and the other two
                // stay valid.
                double arguments[3] = {10, 20, 30};
                arguments[position] = value;
                SCOPED_TRACE(testing::Message() << "argument " << position << " = " << value);
                // The refusal is a single scalar error record, not a column of three errors, hence
                // ExpectResult and not ExpectColumn.
                ExpectResult(ValueError(), function(arguments[0], arguments[1], arguments[2]));
            }
        }
    }
}

typedef LPXLOPER12(XLL_CALL* AreaFunction)(double, double, double);

struct AreaCase {
    double a, b, alfa;
    Expected result;
};

// STB and SQ are the same computation and must agree on every case.
TEST(PlaneGeometry, AreaFromTwoLengthsAndTheirAngle) {
    // The area is a * b * sin(alfa) / 2 with alfa in degrees, so 3, 4, 90 gives 6. An angle only
    // has to be above 0: 400 counts like 40, and 270 gives -6 rather than an error.
    const AreaCase cases[] = {
        {3, 4, 90, Number(6)},
        {3, 4, 30, Number(3.000000000000006)},
        {3, 4, 60, Number(5.196152422706639)},
        {3, 4, 180, Number(-4.18977760661176e-14)},  // the sine of the shared pi
        {3, 4, 270, Number(-6)},
        {3, 4, 400, Number(3.856725658119305)},
        {3, 4, 1e-300, Number(1.0471975511966e-301)},
        {0, 4, 30, ValueError()},
        {3, -4, 30, ValueError()},
        {3, 4, 0, ValueError()},
        {3, 4, -30, ValueError()},
        {kNaN, 4, 30, ValueError()},
        {3, kNaN, 30, ValueError()},
        {3, 4, kNaN, ValueError()},
    };
    for (AreaFunction function : {STB, SQ}) {
        for (const AreaCase& row : cases) {
            SCOPED_TRACE(testing::Message() << (function == STB ? "STB " : "SQ ") << row.a
                                            << ", " << row.b << ", " << row.alfa);
            ExpectResult(row.result, function(row.a, row.b, row.alfa));
        }
    }
}

TEST(PlaneGeometry, TriangleAreaFromBaseAndHeight) {
    // Half of a times h. The row with 1e-300 shows that the limit is 0 itself and not some small
    // tolerance.
    const struct {
        double a, h;
        Expected result;
    } cases[] = {
        {3, 4, Number(6)},
        {0.5, 1e-300, Number(2.5e-301)},
        {0, 4, ValueError()},
        {-3, 4, ValueError()},
        {3, 0, ValueError()},
        {3, kNaN, ValueError()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.a << ", " << row.h);
        ExpectResult(row.result, STA(row.a, row.h));
    }
}

TEST(PlaneGeometry, CircleDiameterFromArea) {
    // The diameter is sqrt(4 * S / pi). An area of kPi comes out as exactly 2 only while the
    // function and this table use the same pi.
    const struct {
        double S;
        Expected result;
    } cases[] = {
        {1, Number(1.1283791670955112)},
        {100, Number(11.283791670955113)},
        {kPi, Number(2)},
        {0, ValueError()},
        {-1, ValueError()},
        {kNaN, ValueError()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.S);
        ExpectResult(row.result, DofC(row.S));
    }
}

}  // namespace
