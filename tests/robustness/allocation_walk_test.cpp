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
#include "display.h"
#include "evaluate.h"
#include "host.h"
#include "reference_formulas.h"

namespace {

using vhost::Value;

// ResistorParallel over ranges, array constants and a cell not calculated
// yet, beside every function's reference formulas.
const char* const kRangeFormulas[] = {
    "ResistorParallel(A1:A4)",
    "ResistorParallel(A1:A3, {100,100;100,100}, 50)",
    "ResistorParallel(A1, B1)",
    "ResistorParallel(A1:B2, #N/A)",
};

struct Cycle {
    std::string escaped;  // the step an exception came out of, if any
    std::vector<int> lifecycleAnswers;
    std::vector<std::string> formulaResults;
    std::vector<std::string> replies;  // as --raw shows them
    size_t registrationsAfterOpen = 0;
    size_t workbooksAfterOpen = 0;
    size_t alerts = 0;
    size_t namesAfterClose = 0;
    size_t workbooksAfterClose = 0;
    vhost::Accounts accounts;
    long moduleBlocksOutstanding = 0;
};

// Every formula the cycle evaluates, in order.
std::vector<std::string> CycleFormulas() {
    std::vector<std::string> formulas;
    for (const auto& f : reference_formulas::kFormulas) formulas.push_back(f.text);
    for (const char* f : kRangeFormulas) formulas.push_back(f);
    return formulas;
}

// Runs the cycle with the `failAt`th allocation of the module failing (0:
// none); `delivered` tells whether the cycle came that far.
Cycle RunCycle(long failAt, bool& delivered) {
    Cycle cycle;
    vhost::Host host;
    std::string error;
    if (!host.Load(VOLTARYX_MODULE_PATH, error)) {
        ADD_FAILURE() << error;
        return cycle;
    }
    void* module = dlopen(VOLTARYX_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    const bool watching = module != nullptr && counting_allocator::WatchModuleOf(dlsym(module, "xlAutoOpen"));
    if (module != nullptr) dlclose(module);
    if (!watching) {
        ADD_FAILURE() << "the module's code was not found";
        return cycle;
    }
    host.SetCell(0, 0, Value::Number(1000));
    host.SetCell(1, 0, Value::Number(2200));
    host.SetCell(2, 0, Value::Number(4700));
    host.SetUncalculatedCell(0, 1, Value::Number(100));
    host.SetAlertAnswer(false);
    counting_allocator::FailNth(failAt);

    auto step = [&](const char* name, auto&& action) {
        if (!cycle.escaped.empty()) return;
        try {
            action();
        } catch (...) {
            cycle.escaped = name;
        }
    };
    step("xlAutoOpen", [&] { cycle.lifecycleAnswers.push_back(host.Open()); });
    cycle.registrationsAfterOpen = host.Registrations().size();
    cycle.workbooksAfterOpen = host.OpenWorkbooks().size();
    for (const std::string& formula : CycleFormulas()) {
        step(formula.c_str(), [&] {
            std::string output;
            std::string parseError;
            voltaryx::EvaluateFormulaText(host, formula, true, output, parseError, true);
            cycle.formulaResults.push_back(output + parseError);
        });
    }
    step("xlAutoRegister12", [&] { cycle.replies.push_back(voltaryx::DisplayText(host.RegisterOnDemand(Value::Text(u"getcin")), true)); });
    step("xlAddInManagerInfo12", [&] {
        for (double action : {1.0, 2.0}) {
            cycle.replies.push_back(voltaryx::DisplayText(host.ManagerInfo(Value::Number(action)), true));
        }
    });
    step("xlAutoAdd", [&] { cycle.lifecycleAnswers.push_back(host.Add()); });
    step("xlAutoRemove", [&] { cycle.lifecycleAnswers.push_back(host.Remove()); });
    step("xlAutoClose", [&] { cycle.lifecycleAnswers.push_back(host.Close()); });
    delivered = counting_allocator::FailureDelivered();
    counting_allocator::StopWatching();
    cycle.alerts = host.Alerts().size();
    cycle.namesAfterClose = host.DefinedNames().size();
    cycle.workbooksAfterClose = host.OpenWorkbooks().size();
    cycle.accounts = host.GetAccounts();
    cycle.moduleBlocksOutstanding = counting_allocator::WatchedOutstanding();
    return cycle;
}

TEST(AllocationFailure, EveryAllocationOfACycleMayFail) {
    bool delivered = false;
    const Cycle full = RunCycle(0, delivered);
    const long allocations = counting_allocator::WatchedAllocations();
    ASSERT_TRUE(full.escaped.empty()) << full.escaped;
    ASSERT_EQ(full.formulaResults.size(), CycleFormulas().size());
    ASSERT_EQ(full.moduleBlocksOutstanding, 0);
    // The cycle allocates: results, their texts and arrays, temporaries.
    ASSERT_GT(allocations, 40);

    long failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(allocations) + " fails");
        const Cycle cycle = RunCycle(failAt, delivered);
        if (!delivered) break;
        ASSERT_EQ(cycle.escaped, "") << "an exception left the module";
        EXPECT_EQ(cycle.moduleBlocksOutstanding, 0) << "module memory not released";
        EXPECT_EQ(cycle.accounts.hostBlocksOutstanding, 0) << "host memory not given back";
        EXPECT_EQ(cycle.accounts.unknownFrees, 0);
        EXPECT_EQ(cycle.lifecycleAnswers, full.lifecycleAnswers);
        EXPECT_EQ(cycle.registrationsAfterOpen, full.registrationsAfterOpen);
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
            EXPECT_EQ(cycle.formulaResults[i], "#VALUE!") << CycleFormulas()[i];
        }
        EXPECT_LE(differing, 1);
    }
    // Every allocation of the cycle was failed once.
    EXPECT_EQ(failAt - 1, allocations);
}

}  // namespace
