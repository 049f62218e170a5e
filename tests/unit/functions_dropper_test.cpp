// Capacitive-dropper supplies and the LC low-pass filter.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectResult;
using function_tests::ExpectSameDouble;
using function_tests::Expected;
using function_tests::Text;
using function_tests::ValueError;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// CapStepdown(220, 50, mode, 100, 20) in full and in half wave, µF.
constexpr double kFullWaveDropper = 0.32154154148468006;
// Both dropper tests read these constants, one as results and the other as inputs, so a changed
// value affects both directions.
constexpr double kHalfWaveDropper = 0.643181536658228;

TEST(CapacitiveDropper, CapacitorForALoadCurrent) {
    // Il is in mA. The total impedance is 0.9 × Vin / Il in full wave, here 198 V / 20 mA = 9900
    // Ω, and half of that in half wave. The capacitor supplies what Rcl leaves, sqrt(9900² − 100²)
    // = 9899.5 Ω, or 0.3215 µF at 50 Hz. Rcl = 9900 leaves no reactance, hence infinity, and a
    // larger Rcl puts a negative number under the root.
    const struct {
        double Vin, f;
        uint16_t rec_mode;
        double Rcl, Il;
        double expected;
    } cases[] = {
        {220, 50, 1, 100, 20, kFullWaveDropper},
        {220, 50, 2, 100, 20, kFullWaveDropper},
        {220, 50, 0, 100, 20, kHalfWaveDropper},
        {220, 50, 1, 10000, 20, kNaN},  // more than the total impedance of 9900 Ω
        {220, 50, 1, 9900, 20, kInf},
        {220, 50, 1, 100, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.rec_mode << ", " << row.Rcl << ", " << row.Il);
        ExpectSameDouble(row.expected, CapStepdown(row.Vin, row.f, row.rec_mode, row.Rcl, row.Il));
    }
}

TEST(CapacitiveDropper, LoadCurrentOfACapacitor) {
    // No capacitance or no frequency means infinite reactance, so the current is 0 and not NaN.
    // Half wave gives exactly half the full-wave current.
    const struct {
        double Vin, f;
        uint16_t rec_mode;
        double Rcl, C;
        double expected;
    } cases[] = {
        {220, 50, 1, 100, 0.33, 20.52606335763167},
        {220, 50, 0, 100, 0.33, 10.263031678815835},
        {220, 50, 1, 100, 0, 0},
        {220, 0, 1, 100, 0.33, 0},
        // The capacitors that CapStepdown gives for 20 mA.
        {220, 50, 1, 100, kFullWaveDropper, 20},
        {220, 50, 0, 100, kHalfWaveDropper, 20},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.f << ", " << row.rec_mode << ", " << row.C);
        ExpectSameDouble(row.expected, IavStepdown(row.Vin, row.f, row.rec_mode, row.Rcl, row.C));
    }
}

TEST(LcLowPass, InductorAndCapacitorText) {
    // The filter falls 40 dB per decade, so 40 dB at 150 kHz puts the corner at 15 kHz. A Cs of
    // either zero has both parts computed from Z: L = 50 / (2π × 15000) = 530.5 µH. Any other Cs
    // is kept as C in µF and L follows from the corner alone, so -1 is not refused but yields
    // negative parts. The other three arguments must be above zero, and NaN is refused with them.
    const struct {
        double f, dB, Z, Cs;
        Expected result;
    } cases[] = {
        {150, 40, 50, 0, Text(u"L=530.5uH,C=0.2122uF")},
        {150, 40, 50, -0.0, Text(u"L=530.5uH,C=0.2122uF")},
        {150, 40, 50, 1, Text(u"L=112.6uH,C=1.0000uF")},
        {150, 40, 50, -1, Text(u"L=-112.6uH,C=-1.0000uF")},
        {100, 40, 50, 0, Text(u"L=795.8uH,C=0.3183uF")},
        {1000, 80, 0.001, 0, Text(u"L=0.0uH,C=15915.4943uF")},
        {0, 40, 50, 0, ValueError()},
        {-150, 40, 50, 0, ValueError()},
        {kNaN, 40, 50, 0, ValueError()},
        {150, 0, 50, 0, ValueError()},
        {150, -40, 50, 0, ValueError()},
        {150, kNaN, 50, 0, ValueError()},
        {150, 40, 0, 0, ValueError()},
        {150, 40, -50, 0, ValueError()},
        {150, 40, kNaN, 0, ValueError()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.f << ", " << row.dB << ", " << row.Z << ", "
                                        << row.Cs);
        ExpectResult(row.result, LClpft(row.f, row.dB, row.Z, row.Cs));
    }
}

}  // namespace
