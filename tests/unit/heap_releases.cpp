#include "heap_releases.h"

#include <atomic>
#include <cstddef>

namespace {

// Plain storage: recording must not allocate, since a vector growing inside
// free() would free again, and must not use thread-local storage, which
// emulated TLS (mingw-w64) allocates and frees itself. Blocks are recorded
// for the thread that called Start alone; a test records while no other
// thread of its own runs.
constexpr std::size_t kMaxRecorded = 64;
std::atomic<bool> g_recording{false};
const void* g_freed[kMaxRecorded];
std::size_t g_count = 0;

}  // namespace

extern "C" void __real_free(void* block);

extern "C" void __wrap_free(void* block) {
    if (g_recording.load(std::memory_order_relaxed) && block != nullptr && g_count < kMaxRecorded) {
        g_freed[g_count++] = block;
    }
    __real_free(block);
}

namespace heap_releases {

void Start() {
    g_count = 0;
    g_recording.store(true);
}

std::vector<const void*> Stop() {
    g_recording.store(false);
    return std::vector<const void*>(g_freed, g_freed + g_count);
}

}  // namespace heap_releases
