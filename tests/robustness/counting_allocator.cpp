// Compiled without sanitizers: the allocator runs before the sanitizer
// runtime is set up, so it uses no instrumented code and no standard library
// beyond <new>, and it forwards to the sanitizer's allocator when one is
// linked (its interceptors), to the C library's otherwise.
#include "counting_allocator.h"

#include <link.h>

#include <cstdint>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __interceptor_malloc(size_t) __attribute__((weak));
void* __interceptor_calloc(size_t, size_t) __attribute__((weak));
void* __interceptor_realloc(void*, size_t) __attribute__((weak));
void __interceptor_free(void*) __attribute__((weak));
}

namespace {

void* RealMalloc(size_t n) { return __interceptor_malloc ? __interceptor_malloc(n) : __libc_malloc(n); }
void* RealCalloc(size_t n, size_t size) {
    return __interceptor_calloc ? __interceptor_calloc(n, size) : __libc_calloc(n, size);
}
void* RealRealloc(void* p, size_t n) {
    return __interceptor_realloc ? __interceptor_realloc(p, n) : __libc_realloc(p, n);
}
void RealFree(void* p) { __interceptor_free ? __interceptor_free(p) : __libc_free(p); }

// The watched code, [begin, end); empty when nothing is watched.
uintptr_t g_begin = 0;
uintptr_t g_end = 0;
long g_allocations = 0;
long g_failAt = 0;
bool g_delivered = false;

// The watched blocks not released yet: an open-addressing set of pointers
// under a spin lock (no allocation may happen in here).
constexpr size_t kSlots = 1 << 14;
void* g_blocks[kSlots];
long g_outstanding = 0;
bool g_lock = false;

struct Locked {
    Locked() {
        while (__atomic_test_and_set(&g_lock, __ATOMIC_ACQUIRE)) {
        }
    }
    ~Locked() { __atomic_clear(&g_lock, __ATOMIC_RELEASE); }
};

size_t SlotOf(void* p) { return (reinterpret_cast<uintptr_t>(p) >> 4) * 2654435761u % kSlots; }

void Keep(void* p) {
    for (size_t i = SlotOf(p), probes = 0; probes < kSlots; i = (i + 1) % kSlots, ++probes) {
        if (g_blocks[i] == nullptr || g_blocks[i] == reinterpret_cast<void*>(1)) {
            g_blocks[i] = p;
            ++g_outstanding;
            return;
        }
    }
    __builtin_trap();  // more watched blocks at once than any test makes
}

// Forgets `p` if it is a watched block; tombstones keep the probe chains.
void Forget(void* p) {
    for (size_t i = SlotOf(p), probes = 0; probes < kSlots && g_blocks[i] != nullptr;
         i = (i + 1) % kSlots, ++probes) {
        if (g_blocks[i] == p) {
            g_blocks[i] = reinterpret_cast<void*>(1);
            --g_outstanding;
            return;
        }
    }
}

bool Watched(const void* caller) {
    const auto at = reinterpret_cast<uintptr_t>(caller);
    return at >= __atomic_load_n(&g_begin, __ATOMIC_ACQUIRE) && at < __atomic_load_n(&g_end, __ATOMIC_ACQUIRE);
}

// Counts a watched allocation; false when this one is to fail.
bool Admit() {
    Locked lock;
    ++g_allocations;
    if (g_allocations == g_failAt) {
        g_delivered = true;
        return false;
    }
    return true;
}

void* Allocated(void* p) {
    if (p != nullptr) {
        Locked lock;
        Keep(p);
    }
    return p;
}

void Released(void* p) {
    if (p == nullptr) return;
    Locked lock;
    if (g_outstanding > 0) Forget(p);
}

void* WatchedMalloc(size_t n, const void* caller) {
    if (!Watched(caller)) return RealMalloc(n);
    if (!Admit()) return nullptr;
    return Allocated(RealMalloc(n));
}

struct Search {
    uintptr_t address;
    uintptr_t begin;
    uintptr_t end;
};

int FindSegment(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    uintptr_t begin = UINTPTR_MAX;
    uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        if (first < begin) begin = first;
        if (first + segment.p_memsz > end) end = first + segment.p_memsz;
    }
    if (search->address < begin || search->address >= end) return 0;
    search->begin = begin;
    search->end = end;
    return 1;
}

}  // namespace

namespace counting_allocator {

bool WatchModuleOf(const void* address) {
    Search search{reinterpret_cast<uintptr_t>(address), 0, 0};
    if (dl_iterate_phdr(&FindSegment, &search) == 0) return false;
    Locked lock;
    for (void*& slot : g_blocks) slot = nullptr;
    g_outstanding = 0;
    g_allocations = 0;
    g_failAt = 0;
    g_delivered = false;
    __atomic_store_n(&g_begin, search.begin, __ATOMIC_RELEASE);
    __atomic_store_n(&g_end, search.end, __ATOMIC_RELEASE);
    return true;
}

void StopWatching() {
    __atomic_store_n(&g_begin, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&g_end, 0, __ATOMIC_RELEASE);
}

void FailNth(long n) {
    Locked lock;
    g_failAt = n == 0 ? 0 : g_allocations + n;
    g_delivered = false;
}

bool FailureDelivered() {
    Locked lock;
    return g_delivered;
}

long WatchedAllocations() {
    Locked lock;
    return g_allocations;
}

long WatchedOutstanding() {
    Locked lock;
    return g_outstanding;
}

}  // namespace counting_allocator

extern "C" {

void* malloc(size_t n) { return WatchedMalloc(n, __builtin_return_address(0)); }

void* calloc(size_t n, size_t size) {
    if (!Watched(__builtin_return_address(0))) return RealCalloc(n, size);
    if (!Admit()) return nullptr;
    return Allocated(RealCalloc(n, size));
}

void* realloc(void* p, size_t n) {
    if (!Watched(__builtin_return_address(0))) {
        // A watched block grown by other code stays watched under its new
        // address.
        Locked lock;
        bool watched = false;
        if (p != nullptr && g_outstanding > 0) {
            const long before = g_outstanding;
            Forget(p);
            watched = g_outstanding != before;
        }
        void* q = RealRealloc(p, n);
        if (watched) Keep(q != nullptr ? q : p);
        return q;
    }
    if (!Admit()) return nullptr;
    Released(p);
    return Allocated(RealRealloc(p, n));
}

void free(void* p) {
    Released(p);
    RealFree(p);
}

}  // extern "C"

void* operator new(size_t n) {
    void* p = WatchedMalloc(n == 0 ? 1 : n, __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n) {
    void* p = WatchedMalloc(n == 0 ? 1 : n, __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return WatchedMalloc(n == 0 ? 1 : n, __builtin_return_address(0));
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return WatchedMalloc(n == 0 ? 1 : n, __builtin_return_address(0));
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
