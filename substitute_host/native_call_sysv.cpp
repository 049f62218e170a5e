// System V x86-64: integers and pointers take rdi, rsi, rdx, rcx, r8, r9 in
// order, doubles take xmm0 to xmm7 in order, each class on its own; what does
// not fit goes on the stack, 8 bytes each, in argument order. Calling through
// a type with six integers, eight doubles and then stack words therefore
// places every argument where the callee looks for it; the caller removes
// the stack words, so unused ones are harmless.
#include <cstring>

#include "native_call.h"

#if !defined(__x86_64__) || defined(_WIN32)
#error "this caller is for System V x86-64"
#endif

namespace vhost {

namespace {

constexpr size_t kStackWords = kMaxNativeArguments;

using U = uint64_t;
#define VHOST_STACK_TYPES                                                                          \
    U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U
#define VHOST_STACK_VALUES(s)                                                                      \
    s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], \
        s[15], s[16], s[17], s[18], s[19], s[20], s[21], s[22], s[23], s[24], s[25], s[26], s[27], \
        s[28], s[29]

using DoubleProcedure = double (*)(U, U, U, U, U, U, double, double, double, double, double, double,
                                   double, double, VHOST_STACK_TYPES);
using PointerProcedure = void* (*)(U, U, U, U, U, U, double, double, double, double, double, double,
                                   double, double, VHOST_STACK_TYPES);

}  // namespace

bool CallNative(void* procedure, bool floatingResult, const NativeArgument* arguments, size_t count,
                NativeResult& result) {
    if (count > kMaxNativeArguments) return false;
    U integers[6] = {};
    double floats[8] = {};
    U stack[kStackWords] = {};
    size_t ni = 0, nf = 0, ns = 0;
    for (size_t i = 0; i < count; ++i) {
        const NativeArgument& a = arguments[i];
        if (a.floating && nf < 8) {
            std::memcpy(&floats[nf++], &a.bits, sizeof(double));
        } else if (!a.floating && ni < 6) {
            integers[ni++] = a.bits;
        } else {
            stack[ns++] = a.bits;
        }
    }
    const U* r = integers;
    const double* f = floats;
    if (floatingResult) {
        auto call = reinterpret_cast<DoubleProcedure>(procedure);
        result.number = call(r[0], r[1], r[2], r[3], r[4], r[5], f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                             f[7], VHOST_STACK_VALUES(stack));
    } else {
        auto call = reinterpret_cast<PointerProcedure>(procedure);
        result.pointer = call(r[0], r[1], r[2], r[3], r[4], r[5], f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                              f[7], VHOST_STACK_VALUES(stack));
    }
    return true;
}

}  // namespace vhost
