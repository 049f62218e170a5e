/*
 * Hands out host memory and tells a proper give-back from a second or a foreign one. A live block
 * is entered in a shard picked by its address, with its size and the share of the thread that took
 * it, so a give-back from another thread still shrinks the right share. The budget is tested
 * against the calling thread's share, while the totals across threads go into the snapshot.
 */
#include "accounts.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace vhost {

namespace {

// Per shard: at 65536 remembered addresses the set is emptied, and a double free of one of those
// then counts as unknown.
constexpr size_t kGivenBackKept = 1 << 16;

uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

size_t NewThreadNumber() {
    static std::atomic<size_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

AccountBook::AccountBook() : serial_(NextSerial()), budget_(kDefaultMemoryBudget) {}

AccountBook::~AccountBook() {
    // Blocks the add-in never gave back go with the host, and no longer
    // count against their threads.
    for (Shard& s : shards_) {
        for (const auto& [block, live] : s.live) {
            live.share->bytes.fetch_sub(live.bytes, std::memory_order_relaxed);
            std::free(block);
        }
    }
}

AccountBook::ThreadShare* AccountBook::ThisThreadsShare() {
    // Which book the cached share belongs to: books come and go, and a
    // serial is never used twice, as an address may be.
    struct Cached {
        uint64_t book;
        ThreadShare* share;
    };
    // Serials start at 1, so 0 matches no book and a thread's first call makes a share.
    thread_local Cached cached{0, nullptr};
    if (cached.book != serial_) {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        // Live blocks and thread caches hold plain pointers to the share, so it must stay put when
        // the vector grows.
        shares_.push_back(std::make_unique<ThreadShare>());
        cached = {serial_, shares_.back().get()};
    }
    return cached.share;
}

AccountBook::Shard& AccountBook::ShardOf(const void* block) {
    const auto address = reinterpret_cast<uintptr_t>(block);
    return shards_[((address >> 4) * 0x9E3779B97F4A7C15ull >> 40) % kShards];
}

void* AccountBook::Allocate(uint64_t count, size_t size) {
    // Dividing avoids a product that wraps: with a 32-bit size_t, 0x20000000 items of 16 bytes are
    // refused here.
    if (size != 0 && count > SIZE_MAX / size) {
        faults_.Add(kRefused);
        return nullptr;
    }
    size_t bytes = static_cast<size_t>(count) * size;
    // malloc(0) may answer null, which would look like a failure.
    if (bytes == 0) bytes = 1;
    ThreadShare* share;
    try {
        share = ThisThreadsShare();
    } catch (const std::bad_alloc&) {
        faults_.Add(kRefused);
        return nullptr;
    }
    // Only this thread adds to its share.
    const size_t held = share->bytes.load(std::memory_order_relaxed);
    // The first test catches a wrapped sum. Reaching the budget exactly is allowed: with 60 held
    // and a budget of 100, 40 more pass and 41 do not.
    if (held + bytes < held || held + bytes > budget_.load(std::memory_order_relaxed)) {
        faults_.Add(kRefused);
        return nullptr;
    }
    void* block = std::malloc(bytes);
    if (block != nullptr) {
        Shard& s = ShardOf(block);
        std::lock_guard<std::mutex> lock(s.mutex);
        try {
            // The one step here that can throw comes before the counters change, so a failure
            // leaves just the block to free.
            s.live.emplace(block, LiveBlock{bytes, share});
            s.givenBack.erase(block);
            share->bytes.fetch_add(bytes, std::memory_order_relaxed);
            bytes_.fetch_add(bytes, std::memory_order_relaxed);
            blocks_.fetch_add(1, std::memory_order_relaxed);
            return block;
        } catch (const std::bad_alloc&) {
            std::free(block);
        }
    }
    faults_.Add(kRefused);
    return nullptr;
}

bool AccountBook::Live(const void* block) {
    Shard& s = ShardOf(block);
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.live.count(const_cast<void*>(block)) != 0;
}

void AccountBook::GiveBack(void* block) {
    Shard& s = ShardOf(block);
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.live.find(block);
    if (found == s.live.end()) {
        // Null is never entered in either set, so it counts as an unknown free.
        faults_.Add(s.givenBack.count(block) != 0 ? kDoubleFree : kUnknownFree);
        return;
    }
    found->second.share->bytes.fetch_sub(found->second.bytes, std::memory_order_relaxed);
    bytes_.fetch_sub(found->second.bytes, std::memory_order_relaxed);
    blocks_.fetch_sub(1, std::memory_order_relaxed);
    s.live.erase(found);
    try {
        if (s.givenBack.size() >= kGivenBackKept) s.givenBack.clear();
        s.givenBack.insert(block);
    } catch (const std::bad_alloc&) {
        // Only a later double free goes unnoticed as such.
    }
    // Freed last, with the shard still locked: once the heap has the address, another thread may
    // be given it and enter it as live.
    std::free(block);
}

Accounts AccountBook::Snapshot() const {
    Accounts a;
    a.hostBlocksOutstanding = blocks_.load(std::memory_order_relaxed);
    a.hostBytesOutstanding = static_cast<long long>(bytes_.load(std::memory_order_relaxed));
    a.unknownFrees = faults_.Sum(kUnknownFree);
    a.doubleFrees = faults_.Sum(kDoubleFree);
    a.refusedAllocations = faults_.Sum(kRefused);
    a.resultsReleased = events_.Sum(kResultReleased);
    a.recalculations = events_.Sum(kRecalculation);
    return a;
}

}  // namespace vhost
