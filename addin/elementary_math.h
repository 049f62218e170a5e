// The elementary functions every worksheet function reaches: one place to
// change them for all targets at once. Today a thin layer over the standard
// library; square root and floor are exact in IEEE arithmetic and are taken
// from the standard library directly.
#pragma once

#include <cmath>

namespace elementary {

inline double Sin(double x) { return std::sin(x); }
inline double Asin(double x) { return std::asin(x); }
inline double Log(double x) { return std::log(x); }
inline double Exp(double x) { return std::exp(x); }
inline double Pow(double base, double exponent) { return std::pow(base, exponent); }

}  // namespace elementary
