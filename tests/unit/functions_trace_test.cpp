// Winding temperature rise and printed-circuit trace sizing.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectSameDouble;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WindingRise, ByTheResistanceMethod) {
    // The rise is (R2 - R1) / R1 * (k + t1) - (t2 - t1), with k = 234.5 for copper and 225 for
    // aluminium: 0.2 * 254.5 - 5 = 45.9. Only material 0 selects aluminium; 2 still counts as
    // copper.
    const struct {
        double R1, R2;
        uint16_t material;
        double t1, t2;
        double expected;
    } cases[] = {
        {10, 12, 1, 20, 25, 45.9},  // copper
        {10, 12, 0, 20, 25, 44},    // aluminium
        {10, 12, 2, 20, 25, 45.9},
        {10, 10, 1, 20, 20, 0},
        {10, 10, 1, 20, 23, -3},  // only the room warmed
        {0, 12, 1, 20, 25, kInf},
        {0, 0, 1, 20, 25, kNaN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.R1 << ", " << row.R2 << ", " << row.material
                                        << ", " << row.t1 << ", " << row.t2);
        ExpectSameDouble(row.expected,
                         WindingTemprise(row.R1, row.R2, row.material, row.t1, row.t2));
    }
}

TEST(TraceSizing, WidthForACurrent) {
    // Any Place other than 0 gives the same, wider trace. Thickness is a plain divisor at the end,
    // so 0 gives infinity and a negative one just flips the sign, while a negative current or
    // DeltaT goes through a fractional power and gives NaN.
    const struct {
        double I, DeltaT, Thickness;
        uint16_t Place;
        double expected;
    } cases[] = {
        {1, 10, 35, 0, 0.300387121607548},
        {1, 10, 35, 1, 0.7814390257866792},
        {1, 10, 35, 7, 0.7814390257866792},
        {0, 10, 35, 0, 0},
        {1, 0, 35, 0, kInf},
        {-1, 10, 35, 0, kNaN},
        {1, -1, 35, 0, kNaN},
        {1, 10, 0, 0, kInf},
        {1, 10, -35, 0, -0.300387121607548},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.I << ", " << row.DeltaT << ", " << row.Thickness
                                        << ", " << row.Place);
        ExpectSameDouble(row.expected,
                         WidthConstaint(row.I, row.DeltaT, row.Thickness, row.Place));
    }
}

TEST(TraceSizing, CurrentForAWidth) {
    // A non-zero Place halves the current. Here Thickness is inside the fractional power, so a
    // negative one gives NaN, unlike in WidthConstaint. In the last two rows 39.37 * 0.0254 =
    // 0.999998, which the power of 0.725 turns into 0.99999855 of the current.
    const struct {
        double Width, DeltaT, Thickness;
        uint16_t Place;
        double expected;
    } cases[] = {
        {1, 10, 35, 0, 2.3915552639188675},
        {1, 10, 35, 1, 1.1957776319594338},
        {1, 0, 35, 0, 0},
        {0, 10, 35, 0, 0},
        {1, 10, 0, 0, 0},
        {1, -1, 35, 0, kNaN},
        {-1, 10, 35, 0, kNaN},
        {1, 10, -35, 0, kNaN},
        // The widths that WidthConstaint gives for 1 A and 2.5 A: the
        // current comes back low by the mismatch of 39.37 and 0.0254.
        {0.300387121607548, 10, 35, 0, 0.9999985499996008},
        {0.9079330077389504, 20, 70, 1, 2.4999963749990037},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Width << ", " << row.DeltaT << ", "
                                        << row.Thickness << ", " << row.Place);
        // The comparison is bit for bit, so reordering the arithmetic or merging the two
        // conversion factors in IConstaint can fail these rows.
        ExpectSameDouble(row.expected, IConstaint(row.Width, row.DeltaT, row.Thickness, row.Place));
    }
}

}  // namespace
