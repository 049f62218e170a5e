// RMS values of converter current waveforms and current-density conversions.
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectSameDouble;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every waveform as (Ip, Iinit, Duty); the wrappers without Iinit or Duty
// ignore that field.
struct WaveCase {
    const char* name;
    // A plain function pointer without XLL_CALL: the table holds the wrappers below, which bring
    // three different parameter lists to one signature.
    double (*compute)(double Ip, double Iinit, double Duty);
    double Ip, Iinit, Duty;
    double expected;
};

double Dcm(double Ip, double, double Duty) { return IrmsTriangulaWaveDCM(Ip, Duty); }
// Drops Duty, which is why the CCM rows can carry 0 there and still expect a non-zero result.
double Ccm(double Ip, double Iinit, double) { return IrmsTriangulaWaveCCM(Ip, Iinit); }
double Trapezoid(double Ip, double Iinit, double Duty) { return IrmsTrapeziaWave(Ip, Iinit, Duty); }
double Rectangle(double Ip, double, double Duty) { return IrmsRectangularWave(Ip, Duty); }

TEST(WaveformRms, FollowsTheRampFormulaWithTheDutyClamped) {
    // The ramp formula is sqrt(Duty * (Ip² + Ip * Iinit + Iinit²) / 3). For 3 and 1 that is
    // sqrt(13 / 3) = 2.08, and a duty of 0.5 brings it to 1.47. It is symmetric in the two ends
    // and in a common sign. The clamp has to let NaN through instead of turning it into 0 or 1.
    // The rectangle follows Ip * sqrt(Duty), so 2 at a quarter duty gives 1.
    const WaveCase cases[] = {
        {"DCM", Dcm, 2, 0, 0.5, 0.8164965809277261},
        {"DCM, duty above 1 counts as 1", Dcm, 2, 0, 1.7, 1.1547005383792517},
        {"DCM, duty 1", Dcm, 2, 0, 1, 1.1547005383792517},
        {"DCM, duty below 0 counts as 0", Dcm, 2, 0, -1, 0},
        {"DCM, negative peak", Dcm, -2, 0, 0.5, 0.8164965809277261},
        {"DCM, subnormal duty", Dcm, 2, 0, 1e-320, 1.1546941108262877e-160},
        {"DCM, NaN duty", Dcm, 2, 0, kNaN, kNaN},
        {"CCM", Ccm, 3, 1, 0, 2.081665999466133},
        {"CCM, ends swapped", Ccm, 1, 3, 0, 2.081665999466133},
        {"trapezoid", Trapezoid, 3, 1, 0.5, 1.4719601443879746},
        {"trapezoid, both negative", Trapezoid, -3, -1, 0.5, 1.4719601443879746},
        {"trapezoid, duty above 1", Trapezoid, 3, 1, 2, 2.081665999466133},
        {"rectangle, quarter duty", Rectangle, 2, 0, 0.25, 1},
        {"rectangle, full duty", Rectangle, 2, 0, 1, 2},
        {"rectangle, infinite height", Rectangle, kInf, 0, 0.5, kInf},
    };
    for (const WaveCase& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectSameDouble(row.expected, row.compute(row.Ip, row.Iinit, row.Duty));
    }
}

TEST(CurrentDensity, ConvertsAndRoundsHalfUp) {
    const struct {
        const char* name;
        // Carries XLL_CALL because the exported functions are stored here directly, without
        // wrappers.
        double(XLL_CALL* convert)(double);
        double argument;
        double expected;
    } cases[] = {
        {"500 cmil/A (3.94705...)", CmilsToApermm2, 500, 3.95},
        {"1000 cmil/A", CmilsToApermm2, 1000, 1.97},
        {"negative rounds half up", CmilsToApermm2, -500, -3.95},
        {"0 cmil/A", CmilsToApermm2, 0, kInf},
        {"NaN cmil/A", CmilsToApermm2, kNaN, kNaN},
        {"4 A/mm2 (493.381...)", Apermm2ToCmils, 4, 493.4},
        {"10 A/mm2", Apermm2ToCmils, 10, 197.4},
        {"-4 A/mm2", Apermm2ToCmils, -4, -493.4},
        {"0 A/mm2", Apermm2ToCmils, 0, kInf},
        {"NaN A/mm2", Apermm2ToCmils, kNaN, kNaN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectSameDouble(row.expected, row.convert(row.argument));
    }
}

}  // namespace
