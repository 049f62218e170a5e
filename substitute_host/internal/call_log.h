// What the host keeps of the host calls the add-in makes: a record of each
// call (while recording is on), the number of calls per host function, and
// the faults pending for later calls.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "counters.h"
#include "faults.h"
#include "host.h"

namespace vhost {

class CallLog {
public:
    // Counts a call of `function`, and answers whether a pending fault is
    // due for it (then `fault` is that fault, which is no longer pending).
    bool Begin(int function, Fault& fault);
    void Record(HostCall call);
    void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    bool Recording() const { return recording_.load(std::memory_order_relaxed); }
    std::vector<HostCall> Calls() const;
    long Count(int function) const;
    void Clear();

    void Inject(const Fault& fault);
    void ClearFaults();

private:
    // The host functions the add-in calls have counters of their own; others
    // are counted together with their numbers under the lock.
    static int Slot(int function);
    static constexpr int kSlots = 9;

    struct PendingFault {
        Fault fault;
        int seen = 0;
    };

    std::atomic<bool> recording_{true};
    std::atomic<int> pending_{0};
    Counters<kSlots> counts_;
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<std::pair<int, long>> otherCounts_;
    std::vector<PendingFault> faults_;
};

}  // namespace vhost
