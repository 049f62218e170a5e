// The fast paths of the elementary functions: each evaluates its function
// in plain doubles to a pair with a proven error bound, some 2^-63 of the
// value or better, and Decide gives the result only when every value within
// that bound rounds to the same double (the rounding test of RoundsTo).
// Otherwise the caller takes the slower path, carrying about 100 bits.
// Arguments are already past each function's special cases.
#pragma once

#include "pair.h"
#include "reduction.h"

namespace elementary {
namespace fast {

// An evaluation: the exact value is 2^scale times a value within error of
// hi + lo (an infinite error where the fast path does not apply).
struct Approximation {
    double hi;
    double lo;
    double error;
    double scale;
};

// For finite x, |x| >= 2^-26.
Approximation SinApproximation(double x);
// For 2^-26 <= z <= 1.
Approximation AsinApproximation(double z);
// For finite x > 0.
Approximation LogApproximation(double x);
// For finite x.
Approximation ExpApproximation(double x);
// base^exponent for finite base > 0 and finite exponent.
Approximation PowApproximation(double base, double exponent);

// The result, when every value within the error rounds to the same double.
inline bool Decide(const Approximation& a, double& result) {
    if (!RoundsTo(a.hi, a.lo, 2 * a.error, result)) return false;
    result *= a.scale;  // exact: the fast paths keep their results normal
    return true;
}

}  // namespace fast
}  // namespace elementary
