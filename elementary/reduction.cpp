#include "reduction.h"

#include <cstdint>
#include <cstring>

#include "tables.h"

namespace elementary {

namespace {

// Words of 2/pi taken for one reduction: 320 bits, enough that after the
// bits whose products with x are multiples of 256 are skipped, more than
// 240 fraction bits remain, which covers the 53 bits of x, the 70 or so
// leading zeros of the nearest approach of a double to a multiple of
// pi/128 and 120 significant bits.
constexpr int kWords = 10;
constexpr int kLimbs = kWords + 3;

}  // namespace

ReducedBits ReduceLargeBits(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    // |x| = m 2^e with the integer m < 2^53.
    const std::uint64_t m = (bits & 0xFFFFFFFFFFFFFull) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    // x 128/pi = m 2^(e + 6) (2/pi); bit i of 2/pi (weight 2^-i) adds
    // multiples of 256 for i <= e - 2, so whole words of such bits are
    // skipped.
    const int first = e >= 34 ? (e - 34) / 32 + 1 : 0;
    // The product of m and the words first .. first + kWords - 1, as
    // 32-bit limbs, least significant first.
    std::uint32_t p[kLimbs] = {};
    const std::uint64_t m0 = m & 0xFFFFFFFFu;
    const std::uint64_t m1 = m >> 32;
    for (int t = 0; t < kWords; ++t) {
        const std::uint64_t w = tables::kTwoOverPi[first + kWords - 1 - t];
        std::uint64_t carry = 0;
        const std::uint64_t lowProduct = m0 * w;
        const std::uint64_t highProduct = m1 * w;
        std::uint64_t s = std::uint64_t{p[t]} + (lowProduct & 0xFFFFFFFFu);
        p[t] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
        s = std::uint64_t{p[t + 1]} + (lowProduct >> 32) + (highProduct & 0xFFFFFFFFu) + carry;
        p[t + 1] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
        s = std::uint64_t{p[t + 2]} + (highProduct >> 32) + carry;
        p[t + 2] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
        for (int u = t + 3; carry != 0 && u < kLimbs; ++u) {
            s = std::uint64_t{p[u]} + carry;
            p[u] = static_cast<std::uint32_t>(s);
            carry = s >> 32;
        }
    }
    // The product times 2^-fractionBits is x 128/pi less a multiple of 256.
    // Shift the product left so that its binary point falls between limbs.
    const int fractionBits = 32 * (first + kWords) - e - 6;
    const int shift = (32 - fractionBits % 32) % 32;
    if (shift != 0) {
        for (int u = kLimbs - 1; u > 0; --u) p[u] = (p[u] << shift) | (p[u - 1] >> (32 - shift));
        p[0] <<= shift;
    }
    const int fractionLimbs = (fractionBits + shift) / 32;
    int j = static_cast<int>(p[fractionLimbs] & 255);
    // A fraction of a half or more counts as one more, less the complement.
    bool negative = false;
    if (p[fractionLimbs - 1] >> 31) {
        j = (j + 1) & 255;
        negative = true;
        std::uint64_t borrow = 1;
        for (int u = 0; u < fractionLimbs; ++u) {
            const std::uint64_t v = std::uint64_t{static_cast<std::uint32_t>(~p[u])} + borrow;
            p[u] = static_cast<std::uint32_t>(v);
            borrow = v >> 32;
        }
    }
    if (x < 0) {
        j = (256 - j) & 255;
        negative = !negative;
    }
    ReducedBits reduced = {j, negative, {}};
    for (int u = 0; u < 8; ++u) reduced.fraction[u] = p[fractionLimbs - 8 + u];
    return reduced;
}

Reduced ReduceLarge(double x) {
    const ReducedBits bits = ReduceLargeBits(x);
    // The fraction from its first nonzero limb on, five limbs (160 bits).
    Pair f = {0, 0};
    double scale = 1;
    int u = 7;
    for (; u >= 0; --u) {
        scale *= 1.0 / 4294967296.0;
        if (bits.fraction[u] != 0) break;
    }
    for (int n = 0; n < 5 && u >= 0; ++n, --u, scale *= 1.0 / 4294967296.0) {
        f = Add(f, Pair{bits.fraction[u] * scale, 0});
    }
    const double sign = bits.negative ? -1 : 1;
    return {bits.j, {sign * f.hi, sign * f.lo}};
}

}  // namespace elementary
