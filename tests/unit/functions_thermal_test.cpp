// Semiconductor power derating and heatsink.
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectSameDouble;

// Divisions by zero are expected to come back as signed infinities; these functions return plain
// doubles and have no error record.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A device resistance of exactly 0 is derived from MaxPower; any other value,
// however small or negative, is used as given.
TEST(ThermalLimits, PowerOnAHeatsink) {
    // The power is (MaxTemp - OpTemp - TempK) / (Rjc + Rcs + Rsa). With Rjc = 0 it becomes (150 -
    // 25) / 50 = 2.5, so 90 / 5 = 18. A MaxPower of 0 makes that resistance infinite and the power
    // 0.
    const struct {
        double MaxPower, MaxTemp, OpTemp, TempK, Rcs, Rsa, Rjc;
        double expected;
    } cases[] = {
        {50, 150, 40, 20, 0.5, 2, 0, 18},
        {50, 150, 40, 20, 0.5, 2, 1.5, 22.5},
        {50, 150, 40, 20, 0.5, 2, 1e-300, 36},
        {0, 150, 40, 20, 0.5, 2, 0, 0},
        {50, 150, 140, 20, 0.5, 2, 0, -2},
    };
    for (const auto& row : cases) {
        // Prints only the arguments that differ between rows; a row that varies another one needs
        // it added here.
        SCOPED_TRACE(testing::Message() << row.MaxPower << ", " << row.OpTemp << ", " << row.Rjc);
        ExpectSameDouble(row.expected, PowerWorkWR(row.MaxPower, row.MaxTemp, row.OpTemp,
                                                   row.TempK, row.Rcs, row.Rsa, row.Rjc));
    }
}

TEST(ThermalLimits, PowerWithoutHeatsink) {
    // The same derivation gives Rja = 125 / 1, so 90 / 125 = 0.72. At MaxTemp = 25 it is 0 and the
    // negative margin of -35 is divided by it, hence -infinity.
    const struct {
        double MaxPower, MaxTemp, OpTemp, TempK, Rja;
        double expected;
    } cases[] = {
        {1, 150, 40, 20, 0, 0.72},
        {1, 150, 40, 20, 100, 0.9},
        {1, 150, 40, 20, -50, -1.8},
        {0, 150, 40, 20, 0, 0},
        {1, 25, 40, 20, 0, -kInf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.MaxPower << ", " << row.MaxTemp << ", " << row.Rja);
        ExpectSameDouble(row.expected,
                         PowerWork(row.MaxPower, row.MaxTemp, row.OpTemp, row.TempK, row.Rja));
    }
}

TEST(ThermalLimits, LargestHeatsinkResistance) {
    // What is left of the total: 90 / 10 - 2.5 - 0.5 = 6. A negative result such as 90 / 40 - 3 =
    // -0.75 is returned as it is and means that no heatsink is good enough.
    const struct {
        double MaxPower, MaxTemp, OpPower, OpTemp, TempK, Rcs, Rjc;
        double expected;
    } cases[] = {
        {50, 150, 10, 40, 20, 0.5, 0, 6},
        {50, 150, 10, 40, 20, 0.5, 1.5, 7},
        {50, 150, 40, 40, 20, 0.5, 0, -0.75},
        {0, 150, 10, 40, 20, 0.5, 0, -kInf},
        {50, 150, 0, 40, 20, 0.5, 0, kInf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.MaxPower << ", " << row.OpPower << ", " << row.Rjc);
        ExpectSameDouble(row.expected, RTsa(row.MaxPower, row.MaxTemp, row.OpPower, row.OpTemp,
                                            row.TempK, row.Rcs, row.Rjc));
    }
}

}  // namespace
