// Event counters that many threads add to at once without sharing a cache
// line: each thread adds to a stripe of its own, a read sums the stripes.
#pragma once

#include <atomic>
#include <cstddef>

namespace vhost {

// The stripe of the calling thread.
size_t ThisThreadsStripe();

template <size_t Count>
class Counters {
public:
    void Add(size_t counter, long n = 1) {
        stripes_[ThisThreadsStripe() % kStripes].value[counter].fetch_add(n, std::memory_order_relaxed);
    }
    long Sum(size_t counter) const {
        long sum = 0;
        for (const Stripe& s : stripes_) sum += s.value[counter].load(std::memory_order_relaxed);
        return sum;
    }
    void Reset(size_t counter) {
        for (Stripe& s : stripes_) s.value[counter].store(0, std::memory_order_relaxed);
    }

private:
    static constexpr size_t kStripes = 32;
    struct alignas(64) Stripe {
        std::atomic<long> value[Count] = {};
    };
    Stripe stripes_[kStripes];
};

}  // namespace vhost
