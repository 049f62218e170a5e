#include "heap_releases.h"

#include <cstddef>

namespace {

// Plain storage: recording must not allocate, since a vector growing inside
// free() would free again.
constexpr std::size_t kMaxRecorded = 64;
thread_local bool t_recording = false;
thread_local const void* t_freed[kMaxRecorded];
thread_local std::size_t t_count = 0;

}  // namespace

extern "C" void __real_free(void* block);

extern "C" void __wrap_free(void* block) {
    if (t_recording && block != nullptr && t_count < kMaxRecorded) t_freed[t_count++] = block;
    __real_free(block);
}

namespace heap_releases {

void Start() {
    t_count = 0;
    t_recording = true;
}

std::vector<const void*> Stop() {
    t_recording = false;
    return std::vector<const void*>(t_freed, t_freed + t_count);
}

}  // namespace heap_releases
