#include "exact.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fast.h"
#include "pair.h"
#include "reduction.h"
#include "tables.h"

namespace elementary {
namespace exact {

namespace {

// Sign and magnitude, the magnitude sum(limb[i] 2^(32 i)) 2^-256: two limbs
// before the binary point, eight after.
constexpr int kLimbs = 10;
constexpr int kFractionLimbs = 8;
constexpr int kFractionBits = 32 * kFractionLimbs;

struct Fixed {
    bool negative = false;
    std::uint32_t limb[kLimbs] = {};
};

Fixed FromLimbs(const std::uint32_t (&limbs)[kLimbs]) {
    Fixed r;
    std::memcpy(r.limb, limbs, sizeof r.limb);
    return r;
}

Fixed One() {
    Fixed r;
    r.limb[kFractionLimbs] = 1;
    return r;
}

bool IsZero(const Fixed& a) {
    for (std::uint32_t l : a.limb)
        if (l != 0) return false;
    return true;
}

int CompareMagnitudes(const Fixed& a, const Fixed& b) {
    for (int i = kLimbs - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

Fixed Negate(Fixed a) {
    a.negative = !a.negative;
    return a;
}

Fixed Add(const Fixed& a, const Fixed& b) {
    Fixed r;
    if (a.negative == b.negative) {
        std::uint64_t carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            const std::uint64_t s = std::uint64_t{a.limb[i]} + b.limb[i] + carry;
            r.limb[i] = static_cast<std::uint32_t>(s);
            carry = s >> 32;
        }
        r.negative = a.negative;
        return r;
    }
    const bool aLarger = CompareMagnitudes(a, b) >= 0;
    const Fixed& big = aLarger ? a : b;
    const Fixed& small = aLarger ? b : a;
    std::uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t d = std::uint64_t{big.limb[i]} - small.limb[i] - borrow;
        r.limb[i] = static_cast<std::uint32_t>(d);
        borrow = d >> 63;
    }
    r.negative = big.negative;
    return r;
}

Fixed Sub(const Fixed& a, const Fixed& b) { return Add(a, Negate(b)); }

// a b, truncated after 256 bits.
Fixed Mul(const Fixed& a, const Fixed& b) {
    std::uint32_t wide[2 * kLimbs] = {};
    for (int i = 0; i < kLimbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            const std::uint64_t t = std::uint64_t{a.limb[i]} * b.limb[j] + wide[i + j] + carry;
            wide[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        wide[i + kLimbs] = static_cast<std::uint32_t>(carry);
    }
    Fixed r;
    for (int k = 0; k < kLimbs; ++k) r.limb[k] = wide[k + kFractionLimbs];
    r.negative = a.negative != b.negative;
    return r;
}

Fixed MulSmall(Fixed a, std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : a.limb) {
        const std::uint64_t t = std::uint64_t{l} * m + carry;
        l = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return a;
}

// a times the integer k, |k| < 2^32.
Fixed MulInteger(const Fixed& a, std::int64_t k) {
    const Fixed r = MulSmall(a, static_cast<std::uint32_t>(k < 0 ? -k : k));
    return k < 0 ? Negate(r) : r;
}

// a / d, truncated.
Fixed DivSmall(Fixed a, std::uint32_t d) {
    std::uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const std::uint64_t cur = (rest << 32) | a.limb[i];
        a.limb[i] = static_cast<std::uint32_t>(cur / d);
        rest = cur % d;
    }
    return a;
}

Fixed ShiftRight(Fixed a, int bits) {
    while (bits >= 32) {
        for (int i = 0; i < kLimbs - 1; ++i) a.limb[i] = a.limb[i + 1];
        a.limb[kLimbs - 1] = 0;
        bits -= 32;
    }
    if (bits > 0) {
        for (int i = 0; i < kLimbs - 1; ++i) a.limb[i] = (a.limb[i] >> bits) | (a.limb[i + 1] << (32 - bits));
        a.limb[kLimbs - 1] >>= bits;
    }
    return a;
}

// v added at limb index (v below 2^64).
void AddAt(Fixed& a, int index, std::uint64_t v) {
    for (int i = index; v != 0 && i < kLimbs; ++i) {
        const std::uint64_t s = std::uint64_t{a.limb[i]} + (v & 0xFFFFFFFFu);
        a.limb[i] = static_cast<std::uint32_t>(s);
        v = (v >> 32) + (s >> 32);
    }
}

// x exactly, for |x| < 2^63 (bits below 2^-256 truncated).
Fixed FromDouble(double x) {
    Fixed r;
    if (x == 0) return r;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & 0xFFFFFFFFFFFFFull;
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    int position = e + kFractionBits;  // the bit index of m's lowest bit
    if (position < 0) {
        m = -position < 64 ? m >> -position : 0;
        position = 0;
    }
    const int index = position / 32;
    const int shift = position % 32;
    AddAt(r, index, (m & 0xFFFFFFFFu) << shift);
    AddAt(r, index + 1, (m >> 32) << shift);
    r.negative = x < 0;
    return r;
}

// a to about 64 bits, for estimates.
double ToDouble(const Fixed& a) {
    double v = 0;
    double weight = std::ldexp(1.0, 32 * (kLimbs - 1) - kFractionBits);
    for (int i = kLimbs - 1; i >= 0; --i, weight *= 1.0 / 4294967296.0) v += a.limb[i] * weight;
    return a.negative ? -v : v;
}

bool Bit(const Fixed& a, int i) { return i >= 0 && ((a.limb[i / 32] >> (i % 32)) & 1) != 0; }

// a 2^scale rounded once to the nearest double, ties to even, subnormals
// and overflow included.
double RoundToDouble(const Fixed& a, int scale) {
    int top = 32 * kLimbs - 1;
    while (top >= 0 && !Bit(a, top)) --top;
    if (top < 0) return a.negative ? -0.0 : 0.0;
    const int exponent = top - kFractionBits + scale;
    // The lowest bit kept: 53 bits, or down to 2^-1074 for a subnormal.
    int cut = top - 52;
    if (exponent < -1022) cut = -1074 + kFractionBits - scale;
    std::uint64_t m = 0;
    for (int i = top; i >= cut; --i) m = (m << 1) | (Bit(a, i) ? 1 : 0);
    const bool round = Bit(a, cut - 1);
    bool sticky = false;
    for (int i = cut - 2; i >= 0 && !sticky; --i) sticky = Bit(a, i);
    if (round && (sticky || (m & 1) != 0)) ++m;
    const double magnitude = std::ldexp(static_cast<double>(m), cut - kFractionBits + scale);
    return a.negative ? -magnitude : magnitude;
}

// exp(t) = value 2^scale, |t| < 746: t = k log 2 + r, exp(r) from its
// series at r/2^12, squared twelve times.
Fixed ExpOf(const Fixed& t, int& scale) {
    const double k = std::floor(ToDouble(t) / 0.6931471805599453 + 0.5);
    scale = static_cast<int>(k);
    const Fixed r = ShiftRight(Sub(t, MulInteger(FromLimbs(tables::kLn2Fixed), scale)), 12);
    Fixed sum = One();
    Fixed term = One();
    for (std::uint32_t n = 1; n < 100; ++n) {
        term = DivSmall(Mul(term, r), n);
        if (IsZero(term)) break;
        sum = Add(sum, term);
    }
    for (int i = 0; i < 12; ++i) sum = Mul(sum, sum);
    return sum;
}

Fixed FromApproximation(const fast::Approximation& a) { return Add(FromDouble(a.hi), FromDouble(a.lo)); }

// log x: x = 2^e m, 1 <= m < 2, log m from the fast path's estimate and two
// Newton steps y + m exp(-y) - 1, each squaring the error.
Fixed LogOf(double x) {
    int e = 0;
    const double m = 2 * std::frexp(x, &e);  // exact
    e -= 1;
    const Fixed mm = FromDouble(m);
    Fixed y = FromApproximation(fast::LogApproximation(m));
    for (int step = 0; step < 2; ++step) {
        int scale = 0;
        Fixed v = Mul(mm, ExpOf(Negate(y), scale));
        v = scale >= 0 ? MulSmall(v, std::uint32_t{1} << scale) : ShiftRight(v, -scale);
        y = Add(y, Sub(v, One()));
    }
    return Add(y, MulInteger(FromLimbs(tables::kLn2Fixed), e));
}

// The series of sin r and cos r, |r| <= 1.
Fixed SinOf(const Fixed& r) {
    const Fixed r2 = Mul(r, r);
    Fixed sum = r;
    Fixed term = r;
    for (std::uint32_t n = 1; n < 100; ++n) {
        term = Negate(DivSmall(Mul(term, r2), (2 * n) * (2 * n + 1)));
        if (IsZero(term)) break;
        sum = Add(sum, term);
    }
    return sum;
}

Fixed CosOf(const Fixed& r) {
    const Fixed r2 = Mul(r, r);
    Fixed sum = One();
    Fixed term = One();
    for (std::uint32_t n = 1; n < 100; ++n) {
        term = Negate(DivSmall(Mul(term, r2), (2 * n - 1) * (2 * n)));
        if (IsZero(term)) break;
        sum = Add(sum, term);
    }
    return sum;
}

// base^n for a positive integer n <= 64, rounded once, from the exact
// integer power of base's significand: such powers can be ties between two
// doubles (262143^3 has 54 bits), which no approximation can round. Gives
// false where the result would be subnormal.
bool IntegerPower(double base, int n, double& result) {
    int e = 0;
    const double m = std::frexp(base, &e);  // base = m 2^e, 1/2 <= m < 1
    std::uint64_t significand = static_cast<std::uint64_t>(std::ldexp(m, 53));  // exact
    e -= 53;
    while ((significand & 1) == 0) {
        significand >>= 1;
        ++e;
    }
    // Fixed storage, so that nothing here allocates or throws: at most 53
    // significant bits raised to at most 64 take 3392 bits.
    constexpr std::size_t kPowerLimbs = (53 * 64) / 32 + 3;
    if (n < 1 || n > 64) return false;
    std::uint32_t power[kPowerLimbs] = {1};
    std::size_t size = 1;
    const std::uint32_t low = static_cast<std::uint32_t>(significand);
    const std::uint32_t high = static_cast<std::uint32_t>(significand >> 32);
    for (int i = 0; i < n; ++i) {
        std::uint32_t next[kPowerLimbs] = {};
        for (int part = 0; part < 2; ++part) {
            const std::uint64_t factor = part == 0 ? low : high;
            std::uint64_t carry = 0;
            for (std::size_t k = 0; k < size; ++k) {
                const std::uint64_t t = std::uint64_t{power[k]} * factor + next[k + part] + carry;
                next[k + part] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            for (std::size_t k = size + part; carry != 0; ++k) {
                const std::uint64_t t = std::uint64_t{next[k]} + carry;
                next[k] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
        }
        size += 2;
        while (size > 1 && next[size - 1] == 0) --size;
        std::memcpy(power, next, sizeof power);
    }
    auto bit = [&](long i) { return i >= 0 && ((power[i / 32] >> (i % 32)) & 1) != 0; };
    long top = 32 * static_cast<long>(size) - 1;
    while (!bit(top)) --top;
    const long scale = static_cast<long>(e) * n;
    if (top + scale < -1022) return false;
    const long cut = top > 52 ? top - 52 : 0;
    std::uint64_t kept = 0;
    for (long i = top; i >= cut; --i) kept = (kept << 1) | (bit(i) ? 1 : 0);
    bool sticky = false;
    for (long i = cut - 2; i >= 0 && !sticky; --i) sticky = bit(i);
    if (bit(cut - 1) && (sticky || (kept & 1) != 0)) ++kept;
    const long exponent = cut + scale;
    result = std::ldexp(static_cast<double>(kept), static_cast<int>(exponent < -2000 ? -2000 : exponent > 2000 ? 2000 : exponent));
    return true;
}

}  // namespace

double Sin(double x) {
    const Fixed halfPi = FromLimbs(tables::kHalfPiFixed);
    Fixed r;
    int quadrant;
    if (std::fabs(x) < 1e9) {
        const double k = std::floor(x / 1.5707963267948966 + 0.5);
        const std::int64_t ki = static_cast<std::int64_t>(k);
        quadrant = static_cast<int>(ki & 3);
        r = Sub(FromDouble(x), MulInteger(halfPi, ki));
    } else {
        // x = (256 n + j + f) pi/128 = (4 n + q) pi/2 + (j - 64 q + f) pi/128.
        const ReducedBits reduced = ReduceLargeBits(x);
        const int q = (reduced.j + 32) / 64;
        quadrant = q & 3;
        Fixed f;
        for (int i = 0; i < kFractionLimbs; ++i) f.limb[i] = reduced.fraction[i];
        f.negative = reduced.negative;
        const Fixed turns = Add(f, MulInteger(One(), reduced.j - 64 * q));
        r = ShiftRight(Mul(turns, halfPi), 6);
    }
    Fixed y = (quadrant % 2 == 0) ? SinOf(r) : CosOf(r);
    if (quadrant >= 2) y = Negate(y);
    return RoundToDouble(y, 0);
}

double Asin(double z) {
    const Fixed halfPi = FromLimbs(tables::kHalfPiFixed);
    if (z == 1) return RoundToDouble(halfPi, 0);
    // w = z, or sqrt((1 - z)/2) above 1/2 by Newton steps from the root in
    // doubles: asin z = pi/2 - 2 asin w.
    const bool above = z > 0.5;
    Fixed w = FromDouble(z);
    if (above) {
        const double h = (1 - z) / 2;  // exact
        const Fixed hh = FromDouble(h);
        w = FromDouble(std::sqrt(h));
        for (int step = 0; step < 3; ++step) {
            const double correction = ToDouble(Sub(hh, Mul(w, w))) / (2 * ToDouble(w));
            w = Add(w, FromDouble(correction));
        }
    }
    const double wd = ToDouble(w);
    // Newton steps on sin y = w from the fast path's estimate.
    Fixed y = wd >= 0x1p-26 ? FromApproximation(fast::AsinApproximation(wd)) : FromDouble(wd);
    for (int step = 0; step < 3; ++step) {
        const double correction = ToDouble(Sub(w, SinOf(y))) / ToDouble(CosOf(y));
        y = Add(y, FromDouble(correction));
    }
    if (above) y = Sub(halfPi, MulSmall(y, 2));
    return RoundToDouble(y, 0);
}

double Log(double x) { return RoundToDouble(LogOf(x), 0); }

double Exp(double x) {
    int scale = 0;
    const Fixed e = ExpOf(FromDouble(x), scale);
    return RoundToDouble(e, scale);
}

double Pow(double base, double exponent) {
    // Exact powers, ties among them: exponent = n/2^k with base an exact
    // 2^k-th power (square roots are exact where they are doubles).
    double root = base;
    for (int k = 0; k <= 5; ++k) {
        const double n = std::ldexp(exponent, k);
        if (n >= 1 && n <= 64 && std::floor(n) == n) {
            double result;
            if (IntegerPower(root, static_cast<int>(n), result)) return result;
            break;
        }
        const double next = std::sqrt(root);
        const Pair square = TwoProduct(next, next);
        if (square.hi != root || square.lo != 0) break;
        root = next;
    }
    int scale = 0;
    const Fixed e = ExpOf(Mul(FromDouble(exponent), LogOf(base)), scale);
    return RoundToDouble(e, scale);
}

}  // namespace exact
}  // namespace elementary
