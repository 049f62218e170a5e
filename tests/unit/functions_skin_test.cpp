// Skin depth of copper and the AC resistance of round copper wire.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectSameDouble;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 20 - 234.5 °C, where the temperature factor is exactly 0.
constexpr double kZeroFactorTemperature = -214.5;

TEST(SkinEffect, DepthOfCopperAtFrequencyAndTemperature) {
    const struct {
        double f, T;
        double expected;
    } cases[] = {
        {100, 20, 0.20897231909955774},
        {1, 20, 2.0897231909955774},
        {0.05, 20, 9.345526218447775},
        {100, 100, 0.24200685272969483},
        {200, 20, 0.14776574391557637},
        {300, 20, 0.12065022468531003},
        {0, 20, kInf},
        {-1, 20, kNaN},
        {100, kZeroFactorTemperature, 0},
        {100, -300, kNaN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "f = " << row.f << ", T = " << row.T);
        ExpectSameDouble(row.expected, SkinDepth(row.f, row.T));
    }
}

TEST(SkinEffect, AcResistanceForSineAndSquareCurrents) {
    const struct {
        double Rdc, d, f, T;
        uint16_t Rdc_sel;
        double sine, square;
    } cases[] = {
        {1, 1, 100, 20, 0, 1.512375262092708, 1.8683590952957618},
        {1, 1, 100, 100, 1, 1.8277839873740824, 2.2304363038756168},
        {1, 1, 100, 100, 0, 1.3628468840674797, 1.6630757178341242},
        {1, 1, 100, 100, 2, 1.8277839873740824, 2.2304363038756168},
        // A wire no thicker than two skin depths conducts as at DC.
        {1, 0.2, 100, 20, 0, 1, 1},
        {1, -1, 100, 20, 0, 1, 1},
        // At 0 Hz the depth is infinite: the DC value, brought to T when asked.
        {1, 1, 0, 20, 0, 1, 1},
        {1, 1, 0, 100, 1, 1.3411513859275053, 1.3411513859275053},
        {-2, 1, 100, 20, 0, -3.024750524185416, -3.7367181905915237},
        {1, 1, 100, kZeroFactorTemperature, 0, kNaN, kNaN},
        {1, 1, -1, 20, 0, kNaN, kNaN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Rdc << ", " << row.d << ", " << row.f << ", "
                                        << row.T << ", " << row.Rdc_sel);
        ExpectSameDouble(row.sine, RacSine(row.Rdc, row.d, row.f, row.T, row.Rdc_sel));
        ExpectSameDouble(row.square, RacSquare(row.Rdc, row.d, row.f, row.T, row.Rdc_sel));
    }
}

}  // namespace
