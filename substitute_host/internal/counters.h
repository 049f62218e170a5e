// Event counters that many threads add to at once without sharing a cache
// line: each thread adds to a stripe of its own, a read sums the stripes.
// The first threads of the process own a stripe each and add to it without
// a locked instruction; later threads (the numbers of ended threads are not
// given again) share further stripes, in turn, and add atomically.
#pragma once

#include <atomic>
#include <cstddef>

namespace vhost {

// How many threads own a stripe, and how many stripes the later ones share.
constexpr size_t kOwnedStripes = 32;
constexpr size_t kSharedStripes = 32;

// The next thread's number, counting from 1.
size_t NewThreadNumber();

// The calling thread's stripe: its own below kOwnedStripes, else one of the
// shared ones after them.
inline size_t ThisThreadsStripe() {
    thread_local size_t number = 0;
    if (number == 0) number = NewThreadNumber();
    return number <= kOwnedStripes ? number - 1 : kOwnedStripes + (number - kOwnedStripes - 1) % kSharedStripes;
}

template <size_t Count>
class Counters {
public:
    void Add(size_t counter, long n = 1) {
        const size_t stripe = ThisThreadsStripe();
        std::atomic<long>& value = stripes_[stripe].value[counter];
        if (stripe < kOwnedStripes) {
            // Only this thread writes its stripe.
            value.store(value.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
        } else {
            value.fetch_add(n, std::memory_order_relaxed);
        }
    }
    long Sum(size_t counter) const { return Total(counter) - base_[counter].load(std::memory_order_relaxed); }
    // Counts from zero again: the stripes stay as their owners keep them,
    // the sums start from what they hold now.
    void Reset(size_t counter) { base_[counter].store(Total(counter), std::memory_order_relaxed); }

private:
    long Total(size_t counter) const {
        long sum = 0;
        for (const Stripe& s : stripes_) sum += s.value[counter].load(std::memory_order_relaxed);
        return sum;
    }
    struct alignas(64) Stripe {
        std::atomic<long> value[Count] = {};
    };
    Stripe stripes_[kOwnedStripes + kSharedStripes];
    std::atomic<long> base_[Count] = {};
};

}  // namespace vhost
