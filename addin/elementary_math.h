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

// The Windows runtime's sine, logarithm, exponential and power compute in
// the x87 unit, whose precision the host chooses: Excel runs it at 53 bits,
// which changes their last bits. Each call runs it at 64 bits, as every
// test does, and gives the host its setting back.
#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
inline uint16_t EnterFullX87Precision() {
    uint16_t saved = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const uint16_t full = saved | 0x300;
    __asm__ volatile("fldcw %0" : : "m"(full) : "memory");
    return saved;
}
inline void LeaveFullX87Precision(uint16_t saved) { __asm__ volatile("fldcw %0" : : "m"(saved) : "memory"); }
#else
inline uint16_t EnterFullX87Precision() { return 0; }
inline void LeaveFullX87Precision(uint16_t) {}
#endif

double Sin(double x);

inline double Asin(double x) {
    const uint16_t saved = EnterFullX87Precision();
    const double y = std::asin(x);
    LeaveFullX87Precision(saved);
    return y;
}

inline double Log(double x) {
    const uint16_t saved = EnterFullX87Precision();
    const double y = std::log(x);
    LeaveFullX87Precision(saved);
    return y;
}

inline double Exp(double x) {
    const uint16_t saved = EnterFullX87Precision();
    const double y = std::exp(x);
    LeaveFullX87Precision(saved);
    return y;
}

inline double Pow(double base, double exponent) {
    const uint16_t saved = EnterFullX87Precision();
    const double y = std::pow(base, exponent);
    LeaveFullX87Precision(saved);
    return y;
}

}  // namespace elementary
