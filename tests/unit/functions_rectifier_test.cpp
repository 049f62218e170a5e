// Mains rectifier bulk capacitor: capacitance for a ripple minimum, and the
// ripple minimum and ripple current of a given capacitor.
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

// GetCin(220, 50, 10, 250, 1), in µF.
constexpr double kCinFor250V = 4.784569986912506;
// The full-wave and half-wave peaks at 220 V mains.
constexpr double kFullWavePeak220 = 309.68;
constexpr double kHalfWavePeak220 = 310.38;

TEST(RectifierCapacitor, ForAWantedRippleMinimum) {
    const struct {
        double Vin, f, P, Vmin;
        uint16_t rec_mode;
        double expected;
    } cases[] = {
        {220, 50, 10, 250, 1, kCinFor250V},
        {220, 50, 10, 250, 2, kCinFor250V},
        {220, 50, 10, 250, 0, 10.62831044967909},
        {220, 50, 10, 0, 1, 1.0427343571327468},
        {220, 50, 10, 400, 1, kNaN},  // above the peak
        {220, 50, 10, kFullWavePeak220, 1, kInf},
        {220, 50, 10, kHalfWavePeak220, 0, kInf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Vin << ", " << row.f << ", " << row.P << ", "
                                        << row.Vmin << ", " << row.rec_mode);
        ExpectSameDouble(row.expected, GetCin(row.Vin, row.f, row.P, row.Vmin, row.rec_mode));
    }
}

struct RippleCase {
    const char* name;
    double Vin, f, P, Cin;
    uint16_t rec_mode;
    Expected result;
};

const char16_t kTooSmall[] = u"电容取值太小！";

TEST(RectifierRipple, FindsTheMinimumTheCapacitorHolds) {
    const RippleCase cases[] = {
        {"220 V, 4.7 uF", 220, 50, 10, 4.7, 1, Text(u"Vmin=248.9V Icrms=0.079A")},
        {"the capacitor sized for 250 V", 220, 50, 10, kCinFor250V, 1,
         Text(u"Vmin=250.0V Icrms=0.080A")},
        {"85 V full wave", 85, 50, 10, 22, 1, Text(u"Vmin=85.1V Icrms=0.191A")},
        {"85 V half wave", 85, 50, 10, 22, 0, Text(u"Vmin=15.9V Icrms=0.296A")},
        {"mode 2 is full wave", 85, 50, 10, 22, 2, Text(u"Vmin=85.1V Icrms=0.191A")},
        // The fourth candidate, 309.28 V, is the first the capacitor holds.
        {"large capacitor", 220, 50, 10, 1000, 1, Text(u"Vmin=309.3V Icrms=0.365A")},
        {"first candidate, just above 0 V", 1.07, 50, 0.001, 1000, 1,
         Text(u"Vmin=0.0V Icrms=0.021A")},
        // The last candidate at or above 0 V is 0.09 V and needs 70.9006 uF.
        {"held at the last candidate", 85, 50, 100, 70.92, 1, Text(u"Vmin=0.1V Icrms=1.779A")},
        {"just short of the last candidate", 85, 50, 100, 70.9, 1, Text(kTooSmall)},
        {"half wave, held at the last candidate", 85, 50, 10, 21.015, 0,
         Text(u"Vmin=0.1V Icrms=0.314A")},
        {"half wave, just short of it", 85, 50, 10, 21.01, 0, Text(kTooSmall)},
        {"0 V would need 71 uF", 85, 50, 100, 10, 1, Text(kTooSmall)},
        {"peak 1.428 V", 2, 50, 10, 22, 1, Text(kTooSmall)},
        {"full-wave peak below 0.1 V", 1, 50, 10, 22, 1, Text(kTooSmall)},
        {"half-wave peak below 0.1 V", 0.5, 50, 10, 22, 0, Text(kTooSmall)},
    };
    for (const RippleCase& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectResult(row.result, GetVminIc(row.Vin, row.f, row.P, row.Cin, row.rec_mode));
    }
}

TEST(RectifierRipple, RefusesNonPositiveArguments) {
    const double bad[] = {0, -1, kNaN};
    for (int position = 0; position < 4; ++position) {
        for (double value : bad) {
            double arguments[4] = {220, 50, 10, 4.7};
            arguments[position] = value;
            SCOPED_TRACE(testing::Message() << "argument " << position << " = " << value);
            ExpectResult(ValueError(),
                         GetVminIc(arguments[0], arguments[1], arguments[2], arguments[3], 1));
        }
    }
}

// Every search that ends gives its result, however many candidates it
// passes; only where the subtraction of 0.1 no longer lowers the candidate
// (peaks above 2^50 V) does a failing search never end, which is #VALUE!.
// A 1e-6 uF capacitor at 1 MW holds no candidate of a peak of 1e6 V, so the
// search runs down past 0 V after ten million candidates.
TEST(RectifierRipple, GivesTheResultWhereverTheSearchEnds) {
    // Vpk = 2^50 V exactly, and 2^50 + 0.25 V.
    constexpr double kVinPeak2To50 = 796251702151786.1;
    constexpr double kVinPeakAbove2To50 = 796251702151786.2;
    const RippleCase cases[] = {
        {"below 0 V after ten million candidates", 707214.6, 50, 1e6, 1e-6, 1, Text(kTooSmall)},
        {"6.5 million candidates down", 1e7, 50, 1e9, 1, 1, Text(u"Vmin=13486391.4V Icrms=251.348A")},
        {"peak 2^50 V, 72 candidates down", kVinPeak2To50, 50, 1e6, 1e-6, 1,
         Text(u"Vmin=1125899906842615.0V Icrms=0.002A")},
        {"peak 2^50 V, below 0 V after 1.1e16 candidates", kVinPeak2To50, 50, 1e6, 1e-30, 1, Text(kTooSmall)},
        {"peak above 2^50 V, candidate no longer falls", kVinPeakAbove2To50, 50, 1e6, 1e-6, 1, ValueError()},
        {"candidate no longer falls", 1e100, 50, 10, 4.7, 1, ValueError()},
        {"a peak of 1.4e14 V, held at once", 1e14, 50, 10, 4.7, 1,
         Text(u"Vmin=141399999999998.5V Icrms=965.181A")},
    };
    for (const RippleCase& row : cases) {
        SCOPED_TRACE(row.name);
        ExpectResult(row.result, GetVminIc(row.Vin, row.f, row.P, row.Cin, row.rec_mode));
    }
}

}  // namespace
