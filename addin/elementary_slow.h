// The slower path of the elementary functions, taken where the fast path's
// rounding test cannot decide: the same functions carrying about 100 bits
// through pairs of doubles, rounded once at the end. Arguments are already
// past each function's special cases.
#pragma once

namespace elementary {
namespace slow {

// For finite x, |x| >= 2^-26.
double Sin(double x);
// asin of 2^-26 <= magnitude <= 1.
double Asin(double magnitude);
// For finite x > 0.
double Log(double x);
// For any x but NaN.
double Exp(double x);
// magnitude^exponent for finite magnitude > 0 and finite exponent.
double Pow(double magnitude, double exponent);

}  // namespace slow
}  // namespace elementary
