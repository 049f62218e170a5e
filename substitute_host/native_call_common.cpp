/*
 * Packs doubles, integers and pointers into the 64-bit form that CallNative takes; only a double
 * sets the flag that decides its placement.
 */
#include <cstring>

#include "native_call.h"

namespace vhost {

NativeArgument DoubleArgument(double value) {
    NativeArgument a;
    a.floating = true;
    std::memcpy(&a.bits, &value, sizeof value);
    return a;
}

NativeArgument IntegerArgument(uint64_t value) {
    NativeArgument a;
    a.bits = value;
    return a;
}

NativeArgument PointerArgument(const void* pointer) {
    return IntegerArgument(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
}

}  // namespace vhost
