// 32-bit Windows, __stdcall: every argument goes on the stack in 4-byte
// slots (a double in two, low word first; a 16-bit integer or a pointer in
// one) and the callee pops exactly the slots it declares. The call is made
// through a type taking one structure of exactly that many slots, passed by
// value on the stack, so that the stack stays balanced. A double result
// comes back on the x87 stack, a pointer in EAX; the function type decides.
#include <cstring>
#include <array>
#include <utility>

#include "excel_fpu_setting.h"
#include "native_call.h"

#if !defined(_WIN32) || defined(_WIN64)
#error "this caller is for 32-bit Windows"
#endif

namespace vhost {

namespace {

constexpr size_t kMaxSlots = 2 * kMaxNativeArguments;

template <size_t K>
struct Slots {
    uint32_t word[K];
};

template <size_t K>
void CallWithSlots(void* procedure, bool floatingResult, const uint32_t* words, NativeResult& result) {
    Slots<K> slots;
    std::memcpy(slots.word, words, sizeof slots.word);
    if (floatingResult) {
        result.number = reinterpret_cast<double(__stdcall*)(Slots<K>)>(procedure)(slots);
    } else {
        result.pointer = reinterpret_cast<void*(__stdcall*)(Slots<K>)>(procedure)(slots);
    }
}

template <>
void CallWithSlots<0>(void* procedure, bool floatingResult, const uint32_t*, NativeResult& result) {
    if (floatingResult) {
        result.number = reinterpret_cast<double(__stdcall*)()>(procedure)();
    } else {
        result.pointer = reinterpret_cast<void*(__stdcall*)()>(procedure)();
    }
}

using Caller = void (*)(void*, bool, const uint32_t*, NativeResult&);

template <size_t... K>
constexpr auto MakeCallers(std::index_sequence<K...>) {
    return std::array<Caller, sizeof...(K)>{&CallWithSlots<K>...};
}

}  // namespace

bool CallNative(void* procedure, bool floatingResult, const NativeArgument* arguments, size_t count,
                NativeResult& result) {
    if (count > kMaxNativeArguments) return false;
    uint32_t words[kMaxSlots] = {};
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        words[n++] = static_cast<uint32_t>(arguments[i].bits);
        if (arguments[i].floating) words[n++] = static_cast<uint32_t>(arguments[i].bits >> 32);
    }
    static constexpr auto callers = MakeCallers(std::make_index_sequence<kMaxSlots + 1>());
    const ExcelFpuSetting excel;
    callers[n](procedure, floatingResult, words, result);
    return true;
}

}  // namespace vhost
