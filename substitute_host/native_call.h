// Calls an exported procedure whose signature is known only at run time,
// through the platform's calling convention: System V on x86-64 Linux, the
// one convention of 64-bit Windows, __stdcall on 32-bit Windows (the callee
// pops its arguments; a double takes two stack slots).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vhost {

struct NativeArgument {
    bool floating = false;  // a double; otherwise an integer or a pointer
    uint64_t bits = 0;      // the double's bits, or the integer zero-extended
};

struct NativeResult {
    double number = 0;
    void* pointer = nullptr;
};

// Arguments beyond this are not supported by any caller.
constexpr size_t kMaxNativeArguments = 30;

// `floatingResult` selects a double result (else a pointer). Answers false
// when `count` exceeds kMaxNativeArguments.
bool CallNative(void* procedure, bool floatingResult, const NativeArgument* arguments, size_t count,
                NativeResult& result);

NativeArgument DoubleArgument(double value);
NativeArgument IntegerArgument(uint64_t value);
NativeArgument PointerArgument(const void* pointer);

}  // namespace vhost
