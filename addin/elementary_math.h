// The elementary functions every worksheet function reaches: one place to
// change them for all targets at once. A thin layer over the standard
// library, but for the sine near non-zero multiples of pi, where some C
// libraries (the x87 fsin of the Windows runtime) reduce the argument with a
// short pi and lose the last digits of the small result; there the sine is
// computed here, with an exact reduction, on every target alike. Square root
// and floor are exact in IEEE arithmetic and come from the standard library
// directly.
#pragma once

#include <cmath>
#include <cstdint>

namespace elementary {

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
// The Windows runtime's sine, logarithm, exponential and power compute in
// the x87 unit, whose precision the host chooses: Excel runs it at 53 bits,
// which changes their last bits. Each call runs it at 64 bits, as every
// test does, and gives the host its setting back.
class FullX87Precision {
public:
    FullX87Precision() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const uint16_t full = saved_ | 0x300;
        __asm__ volatile("fldcw %0" : : "m"(full) : "memory");
    }
    ~FullX87Precision() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
    FullX87Precision(const FullX87Precision&) = delete;
    FullX87Precision& operator=(const FullX87Precision&) = delete;

private:
    uint16_t saved_ = 0;
};
#define VOLTARYX_FULL_X87_PRECISION const FullX87Precision fullX87Precision
#else
#define VOLTARYX_FULL_X87_PRECISION static_cast<void>(0)
#endif

double Sin(double x);
inline double Asin(double x) {
    VOLTARYX_FULL_X87_PRECISION;
    return std::asin(x);
}
inline double Log(double x) {
    VOLTARYX_FULL_X87_PRECISION;
    return std::log(x);
}
inline double Exp(double x) {
    VOLTARYX_FULL_X87_PRECISION;
    return std::exp(x);
}
inline double Pow(double base, double exponent) {
    VOLTARYX_FULL_X87_PRECISION;
    return std::pow(base, exponent);
}

}  // namespace elementary
