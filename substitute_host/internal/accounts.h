// The host's accounts: host memory handed to the add-in, held within a
// budget and kept block by block until xlFree gives it back, and the events
// the tests look at. Blocks are kept in shards by address, each with its own
// lock, so that threads coercing at once rarely wait for each other.
//
// The budget holds for each thread apart: a thread is refused host memory
// when what it holds itself would pass the budget. A formula's coercions
// then get the same memory whatever formulas other threads are evaluating
// at the time, as every formula gets the same answer on one job or many.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "counters.h"
#include "host.h"

namespace vhost {

class AccountBook {
public:
    enum Event { kResultReleased, kRecalculation, kEvents };

    AccountBook();
    ~AccountBook();
    AccountBook(const AccountBook&) = delete;
    AccountBook& operator=(const AccountBook&) = delete;

    // A block of host memory for `count` items of `size` bytes, or null
    // when the budget or the allocator refuses it, or its size overflows.
    void* Allocate(uint64_t count, size_t size);
    // Takes a block back; counts a block the host never handed out or
    // already took back, and leaves it alone.
    void GiveBack(void* block);
    // Whether a block is host memory not yet given back.
    bool Live(const void* block);
    void SetBudget(size_t bytes) { budget_.store(bytes, std::memory_order_relaxed); }
    void Count(Event event) { events_.Add(event); }
    Accounts Snapshot() const;

private:
    // The host memory one thread holds. Shares belong to the book and live
    // as long as it does, since another thread may give a block back after
    // its thread has ended; a thread finds its own through a thread-local
    // pointer without a destructor (mingw-w64's thread-local destructors run
    // after the storage they use is freed, which crashed threads at exit).
    // One share for every thread that took host memory from this book.
    struct ThreadShare {
        std::atomic<size_t> bytes{0};
    };
    struct LiveBlock {
        size_t bytes;
        ThreadShare* share;
    };
    // This thread's share; throws std::bad_alloc when none can be made.
    ThreadShare* ThisThreadsShare();
    struct Shard {
        std::mutex mutex;
        std::unordered_map<void*, LiveBlock> live;
        // Blocks given back, until the allocator hands their address out
        // again; dropped when there are many.
        std::unordered_set<void*> givenBack;
    };
    static constexpr size_t kShards = 64;
    Shard& ShardOf(const void* block);

    enum Fault { kUnknownFree, kDoubleFree, kRefused, kFaults };
    const uint64_t serial_;  // this book among the process's books, from 1
    std::mutex sharesMutex_;
    std::vector<std::unique_ptr<ThreadShare>> shares_;
    Shard shards_[kShards];
    std::atomic<size_t> budget_;
    std::atomic<size_t> bytes_{0};
    std::atomic<long> blocks_{0};
    Counters<kEvents> events_;
    Counters<kFaults> faults_;
};

}  // namespace vhost
