// A full open-call-close cycle of the module with each of its heap
// allocations failing in turn, as Excel's process may run out of memory at
// any point: no exception leaves the module, nothing of the module's or the
// host's memory is left over, and every answer is the one the cycle gives
// with enough memory, except that the one call whose record could not be
// built answers #VALUE!.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counting_allocator.h"
#include "cycle.h"

namespace {

using robustness::Cycle;

// Runs the cycle with the `failAt`th allocation of the module failing (0:
// none); `delivered` tells whether the cycle came that far, `outstanding`
// how many of the module's blocks it left unreleased.
Cycle RunFailingCycle(long failAt, bool& delivered, long& outstanding) {
    vhost::Host host;
    robustness::PrepareHost(host);
    void* module = dlopen(robustness::InstalledModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    const bool watching = module != nullptr && counting_allocator::WatchModuleOf(dlsym(module, "xlAutoOpen"));
    if (module != nullptr) dlclose(module);
    if (!watching) {
        ADD_FAILURE() << "the module's code was not found";
        return Cycle{};
    }
    counting_allocator::FailNth(failAt);
    const Cycle cycle = robustness::RunCycle(host);
    delivered = counting_allocator::FailureDelivered();
    counting_allocator::StopWatching();
    outstanding = counting_allocator::WatchedOutstanding();
    return cycle;
}

TEST(AllocationFailure, EveryAllocationOfACycleMayFail) {
    bool delivered = false;
    long outstanding = 0;
    const Cycle full = RunFailingCycle(0, delivered, outstanding);
    const long allocations = counting_allocator::WatchedAllocations();
    ASSERT_TRUE(full.escaped.empty()) << full.escaped;
    ASSERT_EQ(full.formulaResults.size(), robustness::CycleFormulas().size());
    ASSERT_EQ(outstanding, 0);
    // The cycle allocates: results, their texts and arrays, temporaries.
    ASSERT_GT(allocations, 40);

    long failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(allocations) + " fails");
        const Cycle cycle = RunFailingCycle(failAt, delivered, outstanding);
        if (!delivered) break;
        ASSERT_EQ(cycle.escaped, "") << "an exception left the module";
        EXPECT_EQ(outstanding, 0) << "module memory not released";
        EXPECT_EQ(cycle.accounts.hostBlocksOutstanding, 0) << "host memory not given back";
        EXPECT_EQ(cycle.accounts.unknownFrees, 0);
        EXPECT_EQ(cycle.lifecycleAnswers, full.lifecycleAnswers);
        EXPECT_EQ(cycle.registrationsAfterOpen, full.registrationsAfterOpen);
        EXPECT_EQ(cycle.registeredOnDemand, full.registeredOnDemand);
        EXPECT_EQ(cycle.workbooksAfterOpen, full.workbooksAfterOpen);
        EXPECT_EQ(cycle.alerts, full.alerts);
        EXPECT_EQ(cycle.namesAfterClose, full.namesAfterClose);
        EXPECT_EQ(cycle.workbooksAfterClose, full.workbooksAfterClose);
        EXPECT_EQ(cycle.replies, full.replies);
        // Only the call whose allocation failed may differ, and it answers
        // #VALUE!.
        ASSERT_EQ(cycle.formulaResults.size(), full.formulaResults.size());
        int differing = 0;
        for (size_t i = 0; i < full.formulaResults.size(); ++i) {
            if (cycle.formulaResults[i] == full.formulaResults[i]) continue;
            ++differing;
            EXPECT_EQ(cycle.formulaResults[i], "#VALUE!") << robustness::CycleFormulas()[i];
        }
        EXPECT_LE(differing, 1);
    }
    // Every allocation of the cycle was failed once.
    EXPECT_EQ(failAt - 1, allocations);
}

}  // namespace
