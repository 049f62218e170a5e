// The entry points of the elementary functions: each function's special
// cases, then its three stages in turn (fast.cpp, slow.cpp, exact.cpp), the
// first that can decide the rounding giving the result.
#include "elementary.h"

#include <cmath>
#include <limits>

#include "exact.h"
#include "fast.h"
#include "slow.h"

namespace elementary {
namespace {

// Below this the first term of each series (x, or 1 + x) already rounds to
// the result.
constexpr double kTiny = 1.0 / 67108864;  // 2^-26

}  // namespace

double Sin(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude < std::numeric_limits<double>::infinity())) return x - x;  // NaN
    if (magnitude < kTiny) return x;
    double result;
    if (fast::Decide(fast::SinApproximation(x), result)) return result;
    if (slow::Sin(x, result)) return result;
    return exact::Sin(x);
}

double Asin(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude <= 1)) return std::numeric_limits<double>::quiet_NaN();
    if (magnitude < kTiny) return x;
    double result;
    if (!fast::Decide(fast::AsinApproximation(magnitude), result) && !slow::Asin(magnitude, result)) {
        result = exact::Asin(magnitude);
    }
    return x < 0 ? -result : result;
}

double Log(double x) {
    if (!(x > 0 && x < std::numeric_limits<double>::infinity())) {
        if (std::isnan(x)) return x;
        if (x < 0) return std::numeric_limits<double>::quiet_NaN();
        if (x == 0) return -std::numeric_limits<double>::infinity();
        return x;  // +infinity
    }
    double result;
    if (fast::Decide(fast::LogApproximation(x), result)) return result;
    if (slow::Log(x, result)) return result;
    return exact::Log(x);
}

double Exp(double x) {
    double result;
    if (fast::Decide(fast::ExpApproximation(x), result)) return result;
    if (slow::Exp(x, result)) return result;
    return exact::Exp(x);
}

double Pow(double base, double exponent) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (exponent == 0 || base == 1) return 1;
    // The common case first: a positive finite base, a finite exponent
    // other than those with exact shortcuts below.
    if (base > 0 && base < kInf && std::fabs(exponent) < kInf && exponent != 1 && exponent != 2 &&
        exponent != 0.5 && exponent != -1) {
        double result;
        if (fast::Decide(fast::PowApproximation(base, exponent), result)) return result;
    }
    if (std::isnan(base) || std::isnan(exponent)) return base + exponent;
    const bool integer = std::floor(exponent) == exponent;
    const bool odd = integer && std::fabs(exponent) < 9007199254740992.0 &&
                     std::floor(exponent / 2) != exponent / 2;
    const double magnitude = std::fabs(base);
    if (std::isinf(exponent)) {
        if (magnitude == 1) return 1;
        return (magnitude < 1) == (exponent < 0) ? kInf : 0;
    }
    if (base == 0) {
        const double m = exponent < 0 ? kInf : 0;
        return odd ? std::copysign(m, base) : m;
    }
    if (std::isinf(base)) {
        const double m = exponent < 0 ? 0 : kInf;
        return odd && base < 0 ? -m : m;
    }
    if (base < 0 && !integer) return std::numeric_limits<double>::quiet_NaN();
    double result;
    if (exponent == 1) {
        result = magnitude;
    } else if (exponent == 2) {
        result = magnitude * magnitude;
    } else if (exponent == 0.5) {
        result = std::sqrt(magnitude);
    } else if (exponent == -1) {
        result = 1 / magnitude;
    } else if (base > 0 || !fast::Decide(fast::PowApproximation(magnitude, exponent), result)) {
        if (!slow::Pow(magnitude, exponent, result)) result = exact::Pow(magnitude, exponent);
    }
    return base < 0 && odd ? -result : result;
}

double AsinLowerBound(double x) {
    // The libraries' arcsines are within a few units in the last place;
    // 4e-15 relative is about eighteen of them.
    const double a = std::asin(x);
    return a - std::fabs(a) * 4e-15;
}

}  // namespace elementary
