// The last stage of the elementary functions, for the rare arguments whose
// results lie so near a tie between two doubles that the double-double path
// cannot decide the rounding: the same functions in fixed-point integers
// with 256 bits after the binary point, good to some 2^-230 of the result,
// then rounded once. Slow (microseconds), and taken about once in 2^40
// calls on random arguments, but on every target the same integers.
#pragma once

namespace elementary {
namespace exact {

// For finite x, |x| >= 2^-26.
double Sin(double x);
// asin of 2^-26 <= z <= 1.
double Asin(double z);
// For finite x > 0.
double Log(double x);
// For -746 < x < 710.
double Exp(double x);
// base^exponent for finite base > 0 and finite exponent, |exponent log
// base| below 746; exact results (n/2^k powers of exact 2^k-th powers,
// n <= 64) from integers, so that ties between doubles round to even.
double Pow(double base, double exponent);

}  // namespace exact
}  // namespace elementary
