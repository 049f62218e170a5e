// The slower path of the elementary functions, taken where the fast path's
// rounding test cannot decide: the same functions carrying about 100 bits
// through pairs of doubles, rounded once at the end. Each gives its result
// and whether the rounding is certain; where it is not, the exact stage
// decides. Arguments are already past each function's special cases.
#pragma once

namespace elementary {
namespace slow {

// For finite x, |x| >= 2^-26.
bool Sin(double x, double& result);
// asin of 2^-26 <= magnitude <= 1.
bool Asin(double magnitude, double& result);
// For finite x > 0.
bool Log(double x, double& result);
// For any x but NaN.
bool Exp(double x, double& result);
// magnitude^exponent for finite magnitude > 0 and finite exponent.
bool Pow(double magnitude, double exponent, double& result);

}  // namespace slow
}  // namespace elementary
