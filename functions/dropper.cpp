// Transformerless capacitive-dropper supplies (CapStepdown, IavStepdown) and
// the two-element LC low-pass filter (LClpft).
#include <cmath>
#include <cstdint>

#include "argument_checks.h"
#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"
#include "results.h"

namespace {

const XCHAR kFilterFormat[] = XLSTR("\u0010L=%.1fuH,C=%.4fuF");

}  // namespace

// The load current is the rectified average, 0.9 of the RMS current through
// the capacitor in full wave (rec_mode other than 0) and half of that in half
// wave; the capacitor's reactance and Rcl add in quadrature.
double XLL_CALL CapStepdown(double Vin, double f, uint16_t rec_mode, double Rcl, double Il) {
    double I = Il / 0.9;
    if (rec_mode == 0) {
        I = I + I;
    }
    const double Zt = Vin / I * 1000;
    const double w = 2 * kPi * f;
    return 1 / (std::sqrt(Zt * Zt - Rcl * Rcl) * w) * 1000000;
}

double XLL_CALL IavStepdown(double Vin, double f, uint16_t rec_mode, double Rcl, double C) {
    const double Cf = C / 1000000;
    const double Zt = std::sqrt(Rcl * Rcl + 1 / ((2 * kPi * f * Cf) * (2 * kPi * f * Cf)));
    double I = Vin / Zt * 0.9 * 1000;
    if (rec_mode == 0) {
        I = I / 2;
    }
    return I;
}

// A second-order low-pass falls by 40 dB per decade above its corner, placed
// so that dB is reached at f. The capacitor's reactance at the corner equals
// Z unless Cs (any value other than exactly 0) is given; the inductor
// resonates with it at the corner.
LPXLOPER12 XLL_CALL LClpft(double f, double dB, double Z, double Cs) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(f, dB, Z)) {
        return SetValueError(result);
    }
    const double fc = f / elementary::Pow(10.0, dB / 40);
    const double Cz = 1 / (2 * kPi * fc * Z) * 1000;
    const double C = Cs == 0 ? Cz : Cs;
    const double L = RoundDecimal(1 / elementary::Pow(2 * kPi * fc, 2.0) / C * 1000000, 1);
    return SetTextResult(result, FormatCountedText(kFilterFormat, L, C));
}
