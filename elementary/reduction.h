// The sine's argument reduction for arguments of any size: x 128/pi split
// into an integer j (modulo 256) and a fraction f, |f| <= 1/2, from the
// bits of 2/pi (Payne and Hanek), so that x = (256 n + j + f) pi/128 for
// some integer n, with f to some 120 significant bits however near x lies
// to a multiple of pi/128.
#pragma once

#include <cstdint>

#include "pair.h"

namespace elementary {

struct Reduced {
    int j;   // 0 .. 255
    Pair f;  // |f| <= 1/2
};

// For finite x with |x| >= 1.
Reduced ReduceLarge(double x);

// The same reduction with f to 256 bits after the binary point:
// |f| = fraction 2^-256, truncated (the limbs least significant first).
struct ReducedBits {
    int j;
    bool negative;
    std::uint32_t fraction[8];
};
ReducedBits ReduceLargeBits(double x);

}  // namespace elementary
