#include "slow.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "pair.h"
#include "reduction.h"

namespace elementary {
namespace slow {

namespace {

Pair Div(Pair a, double b) {
    const double q = a.hi / b;
    const Pair p = TwoProduct(q, b);
    return FastTwoSum(q, (((a.hi - p.hi) - p.lo) + a.lo) / b);
}

Pair Div(Pair a, Pair b) {
    const double q1 = a.hi / b.hi;
    Pair r = Add(a, Negate(Mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Negate(Mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), Pair{q3, 0});
}

// pi/2 and ln 2 as sums of doubles, each the nearest to what the ones
// before leave over.
constexpr double kHalfPi1 = 1.5707963267948966;
constexpr double kHalfPi2 = 6.123233995736766e-17;
constexpr double kHalfPi3 = -1.4973849048591698e-33;
constexpr double kHalfPi4 = 5.562271104316826e-50;
constexpr double kLn2_1 = 0.6931471805599453;
constexpr double kLn2_2 = 2.3190468138462996e-17;
constexpr double kLn2_3 = 5.707708438416212e-34;

constexpr Pair kHalfPi = {kHalfPi1, kHalfPi2};

// A bound on the relative error of this path's pairs, well above the 2^-100
// or so they reach, so that the rounding test hands on only results whose
// exact value lies within some 2^-89 of a tie.
constexpr double kError = 0x1p-90;

// Beyond this the multiple of pi/2 no longer fits the exact products of the
// reduction, and the bits of 2/pi take its place.
constexpr double kLargestReduced = 1e6;

// The series below are summed from their last term to their first (Horner);
// the later terms, whose share of the result is under 2^-56, in plain
// doubles, the leading ones in pairs, with coefficients as pairs.
struct SeriesCoefficients {
    Pair sine[16];       // (-1)^n / (2n + 1)!
    Pair cosine[16];     // (-1)^n / (2n)!
    Pair exponential[26];  // 1 / n!
    Pair oddReciprocal[23];  // 1 / (2n + 1)
    SeriesCoefficients() : sine(), cosine(), exponential(), oddReciprocal() {
        Pair factorial = {1, 0};  // 1/n!, n = 0, 1, ...
        for (int n = 0; n < 32; ++n) {
            if (n > 0) factorial = Div(factorial, static_cast<double>(n));
            if (n < 26) exponential[n] = factorial;
            const Pair signed_ = (n / 2) % 2 == 0 ? factorial : Negate(factorial);
            if (n % 2 == 0) cosine[n / 2] = signed_;
            else sine[n / 2] = signed_;
        }
        for (int n = 0; n < 23; ++n) oddReciprocal[n] = Div(Pair{1, 0}, 2.0 * n + 1);
    }
};

const SeriesCoefficients& Coefficients() {
    static const SeriesCoefficients coefficients;
    return coefficients;
}

// Sum of c[n] x^n for n = 0..allTerms - 1, the terms from pairTerms on in
// doubles.
Pair Polynomial(const Pair* c, Pair x, int pairTerms, int allTerms) {
    double t = c[allTerms - 1].hi;
    for (int n = allTerms - 2; n >= pairTerms; --n) t = c[n].hi + x.hi * t;
    Pair a = {t, 0};
    for (int n = pairTerms - 1; n >= 0; --n) a = Add(c[n], Mul(a, x));
    return a;
}

// sin(r) for |r| <= pi/4 + a little: r + r^3 (-1/3! + r^2 (1/5! - ...)).
Pair SinSeries(Pair r, int pairTerms, int allTerms) {
    const Pair r2 = Mul(r, r);
    const Pair p = Polynomial(Coefficients().sine + 1, r2, pairTerms, allTerms);
    return Add(r, Mul(Mul(p, r2), r));
}

// cos(r) for |r| <= pi/4 + a little: 1 + r^2 (-1/2! + r^2 (1/4! - ...)).
Pair CosSeries(Pair r, int pairTerms, int allTerms) {
    const Pair r2 = Mul(r, r);
    const Pair p = Polynomial(Coefficients().cosine + 1, r2, pairTerms, allTerms);
    return Add(Pair{1, 0}, Mul(p, r2));
}

// exp(r) for |r| <= ln2/2 + a little: 1 + r (1 + r (1/2! + r (1/3! + ...))).
Pair ExpSeries(Pair r) {
    const Pair p = Polynomial(Coefficients().exponential + 1, r, 14, 25);
    return Add(Pair{1, 0}, Mul(p, r));
}

// log x for finite x > 0, as a pair: x = 2^e m with sqrt(1/2) <= m < sqrt(2),
// log m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...) with s = (m - 1)/(m + 1).
Pair LogPair(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // x = m 2^e, 1/2 <= m < 1
    if (m < 0.70710678118654752) {
        m *= 2;
        --e;
    }
    // m - 1 is exact for m in [1/2, 2].
    const Pair s = Div(Pair{m - 1, 0}, TwoSum(m, 1));
    const Pair s2 = Mul(s, s);
    const Pair a = Polynomial(Coefficients().oddReciprocal, s2, 11, 23);
    const Pair logM = Mul(Mul(a, s), 2.0);
    if (e == 0) return logM;
    const double k = e;
    Pair sum = Add(TwoProduct(k, kLn2_1), TwoProduct(k, kLn2_2));
    sum = Add(sum, Pair{k * kLn2_3, 0});
    return Add(sum, logM);
}

// exp(x) for the pair x, rounded to a double, subnormal results included,
// when the error of the series, kError plus the share given of the value,
// cannot move the rounding.
bool ExpOf(Pair x, double error, double& result) {
    result = x.hi;
    if (std::isnan(x.hi)) return true;
    result = std::numeric_limits<double>::infinity();
    if (x.hi > 710) return true;
    result = 0;
    if (x.hi < -746) return true;
    // x = k ln2 + r, |r| <= ln2/2 + a little.
    const double k = std::nearbyint(x.hi / kLn2_1);
    Pair r = Add(x, Negate(TwoProduct(k, kLn2_1)));
    r = Add(r, Negate(TwoProduct(k, kLn2_2)));
    r = Add(r, Pair{-(k * kLn2_3), 0});
    const Pair e = ExpSeries(r);
    const int scale = static_cast<int>(k);
    // e >= 0.7, so 2^scale e is normal down to scale -1021, where the
    // scaling is exact.
    if (scale >= -1021) {
        if (!RoundsTo(e.hi, e.lo, 2 * e.hi * (kError + error), result)) return false;
        result = std::ldexp(result, scale);
        return true;
    }
    // A subnormal result: round e 2^(scale + 1074) to an integer, the count
    // of the smallest subnormals.
    const Pair q = TwoSum(std::ldexp(e.hi, scale + 1074), std::ldexp(e.lo, scale + 1074));
    double n = std::nearbyint(q.hi);
    const double d = (q.hi - n) + q.lo;
    if (d > 0.5) n += 1;
    if (d < -0.5) n -= 1;
    result = std::ldexp(n, -1074);
    // q is below 2^53, its error below 2^-36.
    return std::fabs(std::fabs(d) - 0.5) > 0x1p-35;
}

// The pair rounded to a double, when no value within the path's error
// bound rounds otherwise.
bool Round(Pair a, double& result) { return RoundsTo(a.hi, a.lo, 2 * std::fabs(a.hi) * kError, result); }

// asin z for the pair 0 <= z <= 1/2 (z.hi > 0): a first estimate y0 from the
// series in doubles, then one Newton step on sin y = z with sin y0 in pairs,
// which leaves an error of order y0's error squared.
Pair AsinOfSmall(Pair z) {
    // asin z = z (1 + c1 z^2 + c2 z^4 + ...), c_n = c_(n-1) (2n-1)^2 / (2n (2n+1))
    struct Coefficients {
        double c[25];
        Coefficients() : c() {
            c[0] = 1;
            for (int n = 1; n < 25; ++n) c[n] = c[n - 1] * ((2.0 * n - 1) * (2.0 * n - 1)) / ((2.0 * n) * (2.0 * n + 1));
        }
    };
    static const Coefficients series;
    // Smaller arguments need fewer terms: the series in doubles to where
    // its terms fall under 2^-56 of z, sin y0 to 2^-112 of it, with the
    // terms under 2^-56 of it in doubles.
    int asinTerms = 24, sinTerms = 12, sinPairTerms = 7;
    if (z.hi <= 0.0625) {
        asinTerms = 7, sinTerms = 8, sinPairTerms = 4;
    } else if (z.hi <= 0.125) {
        asinTerms = 9, sinTerms = 9, sinPairTerms = 5;
    } else if (z.hi <= 0.25) {
        asinTerms = 13, sinTerms = 10, sinPairTerms = 6;
    }
    const double z2 = z.hi * z.hi;
    double p = series.c[asinTerms];
    for (int n = asinTerms - 1; n >= 1; --n) p = series.c[n] + z2 * p;
    const double y0 = z.hi + z.hi * (z2 * p);
    const Pair s = SinSeries(Pair{y0, 0}, sinPairTerms, sinTerms);
    const double c = std::sqrt((1 - s.hi) * (1 + s.hi));
    // z.hi - s.hi is exact: the two are within a few ulps.
    const double step = ((z.hi - s.hi) + (z.lo - s.lo)) / c;
    return FastTwoSum(y0, step);
}

}  // namespace

bool Sin(double x, double& result) {
    const double magnitude = std::fabs(x);
    double k;
    Pair r = {x, 0};
    if (magnitude < kLargestReduced) {
        // x - k pi/2: x - k kHalfPi1 is exact near the multiple; the rest
        // is gathered with its rounding errors.
        k = std::nearbyint(x / kHalfPi1);
        if (k != 0) {
            const Pair p1 = TwoProduct(k, kHalfPi1);
            const Pair p2 = TwoProduct(k, kHalfPi2);
            const Pair p3 = TwoProduct(k, kHalfPi3);
            double s = x - p1.hi;
            double e = 0;
            for (double term : {-p1.lo, -p2.hi, -p2.lo, -p3.hi, -p3.lo, -(k * kHalfPi4)}) {
                const Pair sum = TwoSum(s, term);
                s = sum.hi;
                e += sum.lo;
            }
            r = FastTwoSum(s, e);
        }
    } else {
        // x = (256 n + j + f) pi/128 = (4 n + k) pi/2 + (j - 64 k + f) pi/128
        // with k the nearest quarter turn.
        const Reduced reduced = ReduceLarge(x);
        const int quarter = (reduced.j + 32) / 64;
        k = quarter;
        Pair turns = TwoSum(reduced.j - 64.0 * quarter, reduced.f.hi);
        turns = FastTwoSum(turns.hi, turns.lo + reduced.f.lo);
        r = Add(Mul(turns, Pair{kHalfPi1 / 64, kHalfPi2 / 64}), Pair{turns.hi * (kHalfPi3 / 64), 0});
    }
    const double quadrant = k - 4 * std::floor(k / 4);
    // sin(x) = sin(r), cos(r), -sin(r), -cos(r) by the quadrant
    const Pair y = (quadrant == 0 || quadrant == 2) ? SinSeries(r, 9, 15) : CosSeries(r, 9, 15);
    const bool decided = Round(y, result);
    if (quadrant >= 2) result = -result;
    return decided;
}

bool Asin(double magnitude, double& result) {
    if (magnitude <= 0.5) return Round(AsinOfSmall(Pair{magnitude, 0}), result);
    // asin x = pi/2 - 2 asin(sqrt((1 - x)/2)); 1 - x and the halving are
    // exact.
    const Pair z = Sqrt((1 - magnitude) / 2);
    const Pair w = z.hi == 0 ? Pair{0, 0} : AsinOfSmall(z);
    Pair y = Add(kHalfPi, Negate(Mul(w, 2.0)));
    y = Add(y, Pair{kHalfPi3, 0});
    return Round(y, result);
}

bool Log(double x, double& result) { return Round(LogPair(x), result); }

bool Exp(double x, double& result) { return ExpOf(Pair{x, 0}, 0, result); }

bool Pow(double magnitude, double exponent, double& result) {
    const Pair l = LogPair(magnitude);
    const double t = exponent * l.hi;
    result = std::numeric_limits<double>::infinity();
    if (t > 710) return true;
    result = 0;
    if (t < -746) return true;
    const Pair p = TwoProduct(exponent, l.hi);
    // The logarithm's relative error becomes an absolute one in t.
    return ExpOf(FastTwoSum(p.hi, p.lo + exponent * l.lo), std::fabs(t) * kError, result);
}

}  // namespace slow
}  // namespace elementary
