// Delta-star resistor transforms and plane geometry: RCTTS, RCSTT, STA, STB,
// SQ and DofC. Every argument must be greater than zero; the first one that
// is not (NaN included) makes the result #VALUE!.
#include <cmath>

#include "argument_checks.h"
#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"
#include "results.h"

namespace {

// The area of a triangle from two sides, or of a quadrilateral from its
// diagonals: half the product of the two lengths times the sine of the angle
// between them (degrees).
LPXLOPER12 HalfProductSineResult(double a, double b, double alfa) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(a, b, alfa)) {
        return SetValueError(result);
    }
    const double p = a * b;
    const double angle = (kPi * alfa) / 180;
    return SetNumberResult(result, (elementary::Sin(angle) * p) / 2);
}

}  // namespace

LPXLOPER12 XLL_CALL RCTTS(double R12, double R23, double R31) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(R12, R23, R31)) {
        return SetValueError(result);
    }
    const double s = (R12 + R23) + R31;
    return SetColumnResult(result, (R12 * R31) / s, (R23 * R12) / s, (R23 * R31) / s);
}

LPXLOPER12 XLL_CALL RCSTT(double R1, double R2, double R3) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(R1, R2, R3)) {
        return SetValueError(result);
    }
    const double p = ((R1 * R2) + (R2 * R3)) + (R1 * R3);
    return SetColumnResult(result, p / R3, p / R1, p / R2);
}

LPXLOPER12 XLL_CALL STA(double a, double h) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(a, h)) {
        return SetValueError(result);
    }
    return SetNumberResult(result, (a * h) / 2);
}

LPXLOPER12 XLL_CALL STB(double a, double b, double alfa) { return HalfProductSineResult(a, b, alfa); }

LPXLOPER12 XLL_CALL SQ(double a, double b, double alfa) { return HalfProductSineResult(a, b, alfa); }

LPXLOPER12 XLL_CALL DofC(double S) {
    LPXLOPER12 result = NewResult();
    if (!ArePositive(S)) {
        return SetValueError(result);
    }
    const double r = std::sqrt(S / kPi);
    return SetNumberResult(result, r + r);
}
