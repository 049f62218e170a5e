// Reactance of capacitors and inductors, and RC charge and discharge times,
// in the bench units of the help texts (uF, uH, kHz, kOhm, V).
#include "argument_checks.h"
#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"
#include "results.h"

LPXLOPER12 XLL_CALL CR(double C, double f) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(C, f)) return SetValueError(result);
    // 1 / (2 pi f 10^3 C 10^-6) = 1000 / (2 pi f C)
    const double d = ((2 * kPi) * f) * C;
    return SetNumberResult(result, (1 / d) * 1000);
}

LPXLOPER12 XLL_CALL LR(double L, double f) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(L, f)) return SetValueError(result);
    // 2 pi f 10^3 L 10^-6 = 2 pi f L / 1000
    return SetNumberResult(result, (((2 * kPi) * f) * L) / 1000);
}

LPXLOPER12 XLL_CALL RCDT(double R, double C, double E, double Vc) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(R, C, E, Vc)) return SetValueError(result);
    // Vc = E e^(-t/RC) solved for t; kOhm times uF is a millisecond.
    const double k = (-R) * C;
    return SetNumberResult(result, (elementary::Log(Vc / E) * k) / 1000);
}

LPXLOPER12 XLL_CALL RCCT(double R, double C, double E, double Vc) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(R, C, E, Vc)) return SetValueError(result);
    // Vc = E (1 - e^(-t/RC)) solved for t.
    return SetNumberResult(result, (((-elementary::Log(1 - Vc / E)) * R) * C) / 1000);
}
