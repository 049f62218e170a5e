/*
 * Counts host calls by function, keeps a list of recorded calls and decides which call an injected
 * fault replaces. Functions with a slot are counted without the mutex and skip it altogether while
 * no fault is pending; the others are counted in a list under the mutex.
 */
#include "call_log.h"

#include <new>

namespace vhost {

// The number indexes counts_, and Clear resets indexes below kSlots, so a new case must stay under
// that limit. -1 sends the function to otherCounts_.
int CallLog::Slot(int function) {
    switch (function) {
        case xlFree:
            return 0;
        case xlCoerce:
            return 1;
        case xlGetName:
            return 2;
        case xlfRegister:
            return 3;
        case xlfSetName:
            return 4;
        case xlcAlert:
            return 5;
        case xlcOpen:
            return 6;
        case xlcActivate:
            return 7;
        case xlcClose:
            return 8;
        default:
            return -1;
    }
}

// True means the caller must answer with `fault`, which is left untouched otherwise.
bool CallLog::Begin(int function, Fault& fault) {
    const int slot = Slot(function);
    if (slot >= 0) counts_.Add(static_cast<size_t>(slot));
    if (slot >= 0 && pending_.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot < 0) {
        bool counted = false;
        for (auto& c : otherCounts_) {
            if (c.first == function) {
                ++c.second;
                counted = true;
            }
        }
        try {
            if (!counted) otherCounts_.emplace_back(function, 1);
        } catch (const std::bad_alloc&) {
        }
    }
    bool due = false;
    for (size_t i = 0; i < faults_.size();) {
        PendingFault& p = faults_[i];
        // `seen` rises before `due` is tested, so a matching fault counts this call even when an
        // earlier one has claimed it. Of two faults with occurrence 1, the first takes this call
        // and the second, then at 2, the next; hence >= and not ==.
        if (p.fault.function == function && ++p.seen >= p.fault.occurrence && !due) {
            fault = p.fault;
            due = true;
            // The next fault moves into index i, so the loop goes on without raising it.
            faults_.erase(faults_.begin() + static_cast<long>(i));
            pending_.fetch_sub(1, std::memory_order_release);
            continue;
        }
        ++i;
    }
    return due;
}

void CallLog::Record(HostCall call) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        calls_.push_back(std::move(call));
    } catch (const std::bad_alloc&) {
        // The record of calls is for tests; the call itself goes on.
    }
}

std::vector<HostCall> CallLog::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

long CallLog::Count(int function) const {
    const int slot = Slot(function);
    if (slot >= 0) return counts_.Sum(static_cast<size_t>(slot));
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& c : otherCounts_) {
        if (c.first == function) return c.second;
    }
    return 0;
}

// Pending faults and their progress survive this; ClearFaults drops them.
void CallLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    otherCounts_.clear();
    for (int slot = 0; slot < kSlots; ++slot) counts_.Reset(static_cast<size_t>(slot));
}

void CallLog::Inject(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(PendingFault{fault, 0});
    // Raised after the push, so a failed allocation leaves the count equal to the list's size.
    pending_.fetch_add(1, std::memory_order_release);
}

void CallLog::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.fetch_sub(static_cast<int>(faults_.size()), std::memory_order_release);
    faults_.clear();
}

}  // namespace vhost
