// 64-bit Windows: the first four arguments go in registers by position, an
// integer or pointer in rcx, rdx, r8 or r9 and a double in xmm0 to xmm3 of
// the same position; the rest go on the stack, 8 bytes each whatever their
// type, and the caller removes them. So the call is made through one of
// sixteen function types, chosen by which of the first four positions hold
// doubles, with every later argument passed as its 8 bytes. Words beyond the
// callee's own arguments are never read. A double result comes back in xmm0,
// a pointer in rax; the function type decides.
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "excel_fpu_setting.h"
#include "native_call.h"

#if !defined(_WIN64)
#error "this caller is for 64-bit Windows"
#endif

namespace vhost {

namespace {

template <bool Floating>
using RegisterWord = std::conditional_t<Floating, double, uint64_t>;

template <bool Floating>
RegisterWord<Floating> AsRegisterWord(uint64_t bits) {
    RegisterWord<Floating> word;
    std::memcpy(&word, &bits, sizeof word);
    return word;
}

#define VHOST_STACK_WORD_TYPES                                                                     \
    uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,      \
        uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,  \
        uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t
#define VHOST_STACK_WORDS(w)                                                                       \
    w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15], w[16], w[17],    \
        w[18], w[19], w[20], w[21], w[22], w[23], w[24], w[25], w[26], w[27], w[28], w[29]
static_assert(kMaxNativeArguments == 30, "four register words and 26 stack words");

// Bit k of Mask is set when position k holds a double.
template <unsigned Mask>
void CallWithMask(void* procedure, bool floatingResult, const uint64_t* w, NativeResult& result) {
    constexpr bool f0 = (Mask & 1) != 0, f1 = (Mask & 2) != 0, f2 = (Mask & 4) != 0, f3 = (Mask & 8) != 0;
    const auto r0 = AsRegisterWord<f0>(w[0]);
    const auto r1 = AsRegisterWord<f1>(w[1]);
    const auto r2 = AsRegisterWord<f2>(w[2]);
    const auto r3 = AsRegisterWord<f3>(w[3]);
    if (floatingResult) {
        using Procedure = double (*)(RegisterWord<f0>, RegisterWord<f1>, RegisterWord<f2>, RegisterWord<f3>,
                                     VHOST_STACK_WORD_TYPES);
        result.number = reinterpret_cast<Procedure>(procedure)(r0, r1, r2, r3, VHOST_STACK_WORDS(w));
    } else {
        using Procedure = void* (*)(RegisterWord<f0>, RegisterWord<f1>, RegisterWord<f2>, RegisterWord<f3>,
                                    VHOST_STACK_WORD_TYPES);
        result.pointer = reinterpret_cast<Procedure>(procedure)(r0, r1, r2, r3, VHOST_STACK_WORDS(w));
    }
}

using Caller = void (*)(void*, bool, const uint64_t*, NativeResult&);

template <unsigned... Mask>
constexpr std::array<Caller, sizeof...(Mask)> MakeCallers(std::integer_sequence<unsigned, Mask...>) {
    return {&CallWithMask<Mask>...};
}

}  // namespace

bool CallNative(void* procedure, bool floatingResult, const NativeArgument* arguments, size_t count,
                NativeResult& result) {
    if (count > kMaxNativeArguments) return false;
    uint64_t words[kMaxNativeArguments] = {};
    unsigned mask = 0;
    for (size_t i = 0; i < count; ++i) {
        words[i] = arguments[i].bits;
        if (i < 4 && arguments[i].floating) mask |= 1u << i;
    }
    static constexpr auto callers = MakeCallers(std::make_integer_sequence<unsigned, 16>());
    const ExcelFpuSetting excel;
    callers[mask](procedure, floatingResult, words, result);
    return true;
}

}  // namespace vhost
