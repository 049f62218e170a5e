#include "elementary_math.h"

#include <initializer_list>

namespace elementary {

namespace {

// pi as the sum of three doubles, each the nearest to what the ones before
// leave over.
constexpr double kPi1 = 3.141592653589793116;
constexpr double kPi2 = 1.2246467991473532e-16;
constexpr double kPi3 = -2.9947698097183397e-33;

// Beyond this the multiple of pi no longer fits the exact products below.
constexpr double kLargestReduced = 1e6;
// Reduced arguments at least this large give results the library's sine
// already gets right.
constexpr double kSmallResult = 0.015625;

struct Pair {
    double hi;
    double lo;
};

// a + b exactly as a pair (Knuth).
Pair TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly as a pair (Dekker), without fused operations.
Pair TwoProduct(double a, double b) {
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

double SineOf(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude >= 1.5 && magnitude < kLargestReduced)) return std::sin(x);
    const double k = std::nearbyint(x / kPi1);
    // x - k pi as a pair: x - k kPi1 is exact near the multiple, the rest is
    // gathered with its rounding errors.
    const Pair p1 = TwoProduct(k, kPi1);
    const Pair p2 = TwoProduct(k, kPi2);
    double s = x - p1.hi;
    double e = 0;
    for (double term : {-p1.lo, -p2.hi, -p2.lo, -(k * kPi3)}) {
        const Pair sum = TwoSum(s, term);
        s = sum.hi;
        e += sum.lo;
    }
    const double r = s + e;
    if (!(std::fabs(r) < kSmallResult)) return std::sin(x);
    const double rLow = e - (r - s);
    // sin(r) for |r| < 1/64; the terms after r are far below r's last bit
    // but decide its rounding.
    const double r2 = r * r;
    const double tail = r * (r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880)))));
    const Pair sum = TwoSum(r, tail);
    const double sine = sum.hi + (sum.lo + rLow);
    // sin(x) = (-1)^k sin(x - k pi)
    return std::fmod(k, 2.0) == 0 ? sine : -sine;
}

}  // namespace

double Sin(double x) {
    const uint16_t saved = EnterFullX87Precision();
    const double y = SineOf(x);
    LeaveFullX87Precision(saved);
    return y;
}

}  // namespace elementary
