// Electrolytic capacitor temperature rise and life.
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectSameDouble;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// With no area the loss Ir² × ESR decides the result: 0.1 W over zero is infinite, while 0 over 0
// is NaN. A negative diameter must give NaN too, not a negative rise.
TEST(CapacitorHeating, CaseRiseFromRippleLoss) {
    const struct {
        double Ir, ESR, d, H;
        double expected;
    } cases[] = {
        {1, 0.1, 10, 20, 9.099621838422868},
        {2, 0.05, 18, 35.5, 7.1768415386815825},
        {1, 0.1, 0, 20, kInf},  // no area
        {0, 0.1, 0, 20, kNaN},
        {1, 0.1, -10, 20, kNaN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Ir << ", " << row.ESR << ", " << row.d << ", "
                                        << row.H);
        ExpectSameDouble(row.expected, ECDeltaTc(row.Ir, row.ESR, row.d, row.H));
    }
}

// Each bound of the diameter table belongs to its own row.
TEST(CapacitorHeating, CoreRiseFactorByDiameter) {
    // The rise passed in is 10, so expected is ten times the factor: 35 takes 1.65 and 34.99 takes
    // 1.5. NaN fails every comparison and lands in the row for the smallest sizes.
    const struct {
        double d;
        double expected;
    } cases[] = {
        {40, 16.5}, {35, 16.5},   {34.99, 15},  {30, 15},     {25, 14},  {22, 13.5},
        {18, 13},   {16, 12.5},   {12.5, 12},   {12.4, 11.5}, {10, 11.5}, {9.99, 11},
        {0, 11},    {-5, 11},     {kNaN, 11},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.d);
        ExpectSameDouble(row.expected, ECDeltaTj(10, row.d));
    }
}

TEST(CapacitorLife, FromWorkingTemperatureAndRipple) {
    // Life doubles per 10 °C below the rating, then is scaled by 2^(A × (1 − (WorkIrms /
    // RateIrms)²) / 10), with A the allowance: 10 at 85 °C, 5 at the other ratings here. Row two
    // is 2000 × 2^2 × 2^0.75 = 13454.3. A zero RateIrms makes the ratio infinite and the life 0.
    const struct {
        double RateLife, RateTemp, WorkTemp, WorkIrms, RateIrms;
        double expected;
    } cases[] = {
        {2000, 105, 65, 1, 1, 32000},
        {2000, 85, 65, 1, 2, 13454.342644059432},  // 85 °C takes the 10 °C allowance
        {2000, 85.5, 65, 1, 2, 10740.580022242106},
        {2000, 85, 85, 1, 1, 2000},
        {2000, 105, 65, 0, 1, 32000},  // no ripple: no allowance either
        {2000, 105, 65, 0.001, 1, 45254.81831181145},
        {2000, 85, 65, 1, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.RateTemp << ", " << row.WorkTemp << ", "
                                        << row.WorkIrms << ", " << row.RateIrms);
        ExpectSameDouble(row.expected, ECLifeTime(row.RateLife, row.RateTemp, row.WorkTemp,
                                                  row.WorkIrms, row.RateIrms));
    }
}

TEST(CapacitorLife, FromAmbientAndCaseRise) {
    // The diameter factor turns the case rise into a core rise, which uses up the allowance: 3 ×
    // 1.15 = 3.45, so row one is 2000 × 2^4 × 2^((5 − 3.45) / 10) = 35629.5. Unlike zero ripple in
    // ECLifeTime, a zero rise keeps the whole allowance.
    const struct {
        double RateLife, RateTemp, WorkTemp, DeltaTc, D;
        double expected;
    } cases[] = {
        {2000, 105, 65, 3, 10, 35629.49178331794},
        {2000, 105, 65, 0, 10, 45254.83399593904},
        {2000, 85, 65, 3, 10, 12596.927625107255},
        {2000, 85.5, 65, 3, 40, 8310.872826381315},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.RateTemp << ", " << row.WorkTemp << ", "
                                        << row.DeltaTc << ", " << row.D);
        ExpectSameDouble(row.expected, ECLifeTimeB(row.RateLife, row.RateTemp, row.WorkTemp,
                                                   row.DeltaTc, row.D));
    }
}

}  // namespace
