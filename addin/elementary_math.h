// The elementary functions every worksheet function reaches: one place to
// change them for all targets at once. A thin layer over the standard
// library, but for the sine near non-zero multiples of pi, where some C
// libraries (the x87 fsin of the Windows runtime) reduce the argument with a
// short pi and lose the last digits of the small result; there the sine is
// computed here, with an exact reduction, on every target alike. Square root
// and floor are exact in IEEE arithmetic and come from the standard library
// directly.
#pragma once

#include <cmath>

namespace elementary {

double Sin(double x);
inline double Asin(double x) { return std::asin(x); }
inline double Log(double x) { return std::log(x); }
inline double Exp(double x) { return std::exp(x); }
inline double Pow(double base, double exponent) { return std::pow(base, exponent); }

}  // namespace elementary
