// Arithmetic on values carried as the unevaluated sum of two doubles, in
// plain double operations (no fused multiply-add), exact or with errors of
// order 2^-106 of the value: the building blocks of the elementary
// functions, the same on every target.
#pragma once

#include <cmath>

namespace elementary {

// hi + lo, |lo| at most half an ulp of hi, so that hi is the value rounded.
struct Pair {
    double hi;
    double lo;
};

// a + b exactly as a pair (Knuth).
inline Pair TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly as a pair when |a| >= |b| or a is zero (Dekker).
inline Pair FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly as a pair (Dekker), without fused operations.
inline Pair TwoProduct(double a, double b) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = kSplit * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = kSplit * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// a * a exactly as a pair.
inline Pair TwoSquare(double a) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double p = a * a;
    const double ca = kSplit * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    return {p, ((ah * ah - p) + 2 * (ah * al)) + al * al};
}

// x rounded to a multiple of the unit for which shift is 1.5 2^52 unit,
// |x| far below 2^51 units: with at most 26 significant bits when |x| is
// below 2^26 units, so that its product with a 26-bit factor is exact.
inline double RoundToUnit(double x, double shift) { return (x + shift) - shift; }

// x as a double of 26 significant bits and the exact rest (Veltkamp).
inline Pair Split(double x) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double c = kSplit * x;
    const double hi = c - (c - x);
    return {hi, x - hi};
}

inline Pair Add(Pair a, Pair b) {
    Pair s = TwoSum(a.hi, b.hi);
    const Pair t = TwoSum(a.lo, b.lo);
    s = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(s.hi, s.lo + t.lo);
}

inline Pair Negate(Pair a) { return {-a.hi, -a.lo}; }

inline Pair Mul(Pair a, Pair b) {
    const Pair p = TwoProduct(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline Pair Mul(Pair a, double b) {
    const Pair p = TwoProduct(a.hi, b);
    return FastTwoSum(p.hi, p.lo + a.lo * b);
}

// sqrt(h) as a pair: the root rounded, and the first Newton correction.
inline Pair Sqrt(double h) {
    const double s = std::sqrt(h);
    if (s == 0) return {s, 0};
    const Pair p = TwoProduct(s, s);
    return FastTwoSum(s, ((h - p.hi) - p.lo) / (2 * s));
}

// The rounding test: hi + lo is within err/2 of the exact value, and
// rounding lo - err and lo + err moves them by less than err/2 (by at most
// 2^-53 (|lo| + err): so for a normalized pair with err at least 2^-100
// |hi|, and for |lo| up to 2^-16 |hi| with err at least 2^-67 |hi|). The
// exact value then lies between hi + (lo - err) and hi + (lo + err);
// rounding is monotonic, so when both round to the same double, so does the
// exact value, and that double is the result.
inline bool RoundsTo(double hi, double lo, double err, double& result) {
    const double below = hi + (lo - err);
    const double above = hi + (lo + err);
    if (below != above) return false;
    result = below;
    return true;
}

}  // namespace elementary
