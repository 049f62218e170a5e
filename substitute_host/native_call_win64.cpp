// 64-bit Windows: the first four arguments go in registers by position (rcx,
// rdx, r8, r9 for integers, xmm0 to xmm3 for doubles), the rest on the stack,
// 8 bytes each. For a variadic call the caller puts each of the first four
// doubles in both registers of its position, so calling through a variadic
// type with every argument passed as a double holding its bits reaches the
// callee whatever type each position has. The caller removes the stack
// words, so unused ones are harmless.
#include <cstring>

#include "native_call.h"

#if !defined(_WIN64)
#error "this caller is for 64-bit Windows"
#endif

namespace vhost {

namespace {

#define VHOST_WORDS(s)                                                                             \
    s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], \
        s[15], s[16], s[17], s[18], s[19], s[20], s[21], s[22], s[23], s[24], s[25], s[26], s[27], \
        s[28], s[29]

using DoubleProcedure = double (*)(...);
using PointerProcedure = void* (*)(...);

}  // namespace

bool CallNative(void* procedure, bool floatingResult, const NativeArgument* arguments, size_t count,
                NativeResult& result) {
    if (count > kMaxNativeArguments) return false;
    double words[kMaxNativeArguments] = {};
    for (size_t i = 0; i < count; ++i) std::memcpy(&words[i], &arguments[i].bits, sizeof(double));
    if (floatingResult) {
        result.number = reinterpret_cast<DoubleProcedure>(procedure)(VHOST_WORDS(words));
    } else {
        result.pointer = reinterpret_cast<PointerProcedure>(procedure)(VHOST_WORDS(words));
    }
    return true;
}

}  // namespace vhost
