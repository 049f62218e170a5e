// The elementary functions every worksheet function reaches: one place to
// change them for all targets at once. Sine, arcsine, logarithm, exponential
// and power are computed here in plain double arithmetic, carrying about 100
// bits through pairs of doubles, and rounded once at the end: each result is
// the double nearest the exact value (ties to even), the same on every
// target whatever its C library does. Square root and floor are exact in
// IEEE arithmetic and come from the standard library directly.
#pragma once

namespace elementary {

double Sin(double x);
double Asin(double x);
double Log(double x);
double Exp(double x);
double Pow(double base, double exponent);

}  // namespace elementary
