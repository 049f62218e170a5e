// The reservoir capacitor behind a mains diode rectifier feeding a
// constant-power load: the capacitance for a wanted ripple minimum (GetCin),
// and the ripple minimum and capacitor RMS current of a given capacitor
// (GetVminIc).
#include <cmath>
#include <cstdint>

#include "argument_checks.h"
#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"
#include "results.h"
#include "ripple_search.h"

namespace {

// Peak of the rectified voltage after the diode drops: two drops of 0.7 V in
// full wave (rec_mode other than 0), one in half wave (0), taken off as 1.4
// and 0.7 added back.
double PeakVoltage(double Vin, uint16_t rec_mode) {
    const double fullWave = Vin * 1.414 - 1.4;
    return rec_mode != 0 ? fullWave : fullWave + 0.7;
}

// Time from the crest to the start of the next rising half-cycle: a quarter
// of the mains period in full wave, three quarters in half wave.
double CrestToRiseTime(double f, uint16_t rec_mode) {
    const double quarter = 1 / f / 4;
    return rec_mode != 0 ? quarter : quarter * 3;
}

// Time the rising half-cycle needs from its start to climb back to V.
double RiseTime(double V, double Vpk, double f) { return ripple::RiseTimeOfAngle(elementary::Asin(V / Vpk), f); }

const XCHAR kFoundFormat[] = XLSTR("\u0010Vmin=%.1fV Icrms=%.3fA");
const XCHAR kTooSmallFormat[] = XLSTR("\u0010电容取值太小！");

}  // namespace

double XLL_CALL GetCin(double Vin, double f, double P, double Vmin, uint16_t rec_mode) {
    const double Vpk = PeakVoltage(Vin, rec_mode);
    const double Tz = CrestToRiseTime(f, rec_mode);
    const double Ta = RiseTime(Vmin, Vpk, f);
    return ripple::RequiredCapacitance(P, Tz, Ta, Vpk, Vmin) * 1000000;
}

LPXLOPER12 XLL_CALL GetVminIc(double Vin, double f, double P, double Cin, uint16_t rec_mode) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(Vin, f, P, Cin)) {
        return SetValueError(result);
    }
    const double Vpk = PeakVoltage(Vin, rec_mode);
    const double Tz = CrestToRiseTime(f, rec_mode);
    const double k = rec_mode != 0 ? 2 : 1;  // ripple pulses per mains period
    const double Cf = Cin / 1000000;

    // The highest point of the 0.1 V grid below the peak (lowered by repeated
    // subtraction) at which the capacitor suffices; the peak itself is never
    // a candidate, and a candidate of exactly 0 V still counts. Only a peak
    // above 2^50 V, where the subtraction no longer lowers the candidate,
    // makes a search that never ends: #VALUE!.
    const ripple::Minimum minimum = ripple::FindMinimum({Vpk, f, P, Tz, Cf});
    if (minimum.verdict == ripple::Verdict::TooSmall) {
        return SetTextResult(result, FormatCountedText(kTooSmallFormat));
    }
    if (minimum.verdict == ripple::Verdict::Endless) {
        return SetValueError(result);
    }
    const double V = minimum.V;
    const double Ta = ripple::RiseTimeOfAngle(minimum.angle, f);

    // Squared capacitor current integrated over one ripple period, over Cf²:
    // the charging interval from the phase asin(V / Vpk) to the crest, whose
    // end terms are the sines of twice the crest angle (sin(pi) with the
    // shared pi, not an exact zero) and of twice the starting angle, then the
    // discharge interval at the constant load current.
    // sin(pi) with the shared pi, about -6.98e-15, the same on every call.
    static const double kSinPi = elementary::Sin(kPi);
    const double w = 2 * kPi * f;
    const double A = elementary::Pow(Vpk * w, 2.0);
    double S = A * (1 / (k * f) - Tz - Ta) / 2;
    S = S + kSinPi * A / w / 4;
    S = S - elementary::Sin(2 * minimum.angle) * A / w / 4;
    S = S + (Vpk - V) * (Vpk - V) / (Tz + Ta);
    const double Icrms = std::sqrt(S * f * k) * Cf;
    return SetTextResult(result, FormatCountedText(kFoundFormat, V, Icrms));
}
