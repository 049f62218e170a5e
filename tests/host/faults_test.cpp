// Faults the host answers in place of a host call: each failure code with
// nothing filled, success with the result untouched, and a record of another
// kind in host memory; which call of a function a fault hits, several
// pending at once, and the count of calls per host function.
#include <algorithm>
#include <cstring>
#include <vector>

#include "faults.h"
#include "module_fixture.h"

namespace host_tests {
namespace {

using vhost::Fault;
using vhost::FaultAnswer;

class HostFaults : public LoadedModule {
protected:
    // xlCoerce of the number 2.5 to an integer, as the add-in asks it.
    int CoerceToInteger(XLOPER12& result) {
        XLOPER12 value{};
        value.xltype = xltypeNum;
        value.val.num = 2.5;
        XLOPER12 type{};
        type.xltype = xltypeInt;
        type.val.w = xltypeInt;
        LPXLOPER12 arguments[] = {&value, &type};
        return host.Serve(xlCoerce, 2, arguments, &result);
    }

    int Free(XLOPER12& record) {
        LPXLOPER12 arguments[] = {&record};
        return host.Serve(xlFree, 1, arguments, nullptr);
    }
};

// A result record filled with a pattern, to see whether the host wrote it.
XLOPER12 Marked() {
    XLOPER12 record;
    std::memset(&record, 0xA5, sizeof record);
    return record;
}

bool Untouched(const XLOPER12& record) {
    const XLOPER12 marked = Marked();
    return std::memcmp(&record, &marked, sizeof record) == 0;
}

TEST_F(HostFaults, ReturnCodesAnswerTheCodeAndFillNothing) {
    for (const int code : {xlretAbort, xlretInvXlfn, xlretInvCount, xlretInvXloper, xlretStackOvfl, xlretFailed,
                           xlretUncalced}) {
        host.InjectFault(Fault{xlCoerce, 1, FaultAnswer::ReturnCode, code});
        XLOPER12 result = Marked();
        EXPECT_EQ(CoerceToInteger(result), code);
        EXPECT_TRUE(Untouched(result)) << code;
    }
    EXPECT_EQ(host.GetAccounts().hostBlocksOutstanding, 0);
}

TEST_F(HostFaults, SuccessUnfilledLeavesTheResultAsGiven) {
    host.InjectFault(Fault{xlCoerce, 1, FaultAnswer::SuccessUnfilled});
    XLOPER12 result = Marked();
    EXPECT_EQ(CoerceToInteger(result), xlretSuccess);
    EXPECT_TRUE(Untouched(result));
}

TEST_F(HostFaults, OtherKindAnswersHostMemoryToGiveBack) {
    struct Case {
        int function;
        uint32_t kind;
    } cases[] = {{xlCoerce, xltypeStr}, {xlGetName, xltypeMulti}, {xlcAlert, xltypeStr}};
    for (const Case& c : cases) {
        host.InjectFault(Fault{c.function, 1, FaultAnswer::OtherKind});
        XLOPER12 result = Marked();
        EXPECT_EQ(host.Serve(c.function, 0, nullptr, &result), xlretSuccess);
        EXPECT_EQ(result.xltype, c.kind) << c.function;
        EXPECT_GT(host.GetAccounts().hostBlocksOutstanding, 0) << c.function;
        EXPECT_EQ(Free(result), xlretSuccess);
        EXPECT_EQ(host.GetAccounts().hostBlocksOutstanding, 0) << c.function;
    }
}

TEST_F(HostFaults, AFaultHitsTheNthCallOfItsFunctionOnly) {
    host.InjectFault(Fault{xlCoerce, 2, FaultAnswer::ReturnCode, xlretAbort});
    host.InjectFault(Fault{xlcOpen, 1, FaultAnswer::ReturnCode, xlretFailed});
    std::vector<int> codes;
    for (int i = 0; i < 3; ++i) {
        XLOPER12 result = Marked();
        codes.push_back(CoerceToInteger(result));
        if (codes.back() == xlretSuccess) {
            EXPECT_EQ(result.xltype, xltypeInt);
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{xlretSuccess, xlretAbort, xlretSuccess}));
    // The workbook fault is still pending until cleared.
    host.ClearFaults();
    XLOPER12 path{};
    XCHAR text[] = {3, 'a', '.', 'x'};
    path.xltype = xltypeStr;
    path.val.str = text;
    LPXLOPER12 arguments[] = {&path};
    EXPECT_EQ(host.Serve(xlcOpen, 1, arguments, nullptr), xlretSuccess);
}

TEST_F(HostFaults, CallsAreCountedPerFunctionFaultedOrNot) {
    host.InjectFault(Fault{xlCoerce, 1, FaultAnswer::ReturnCode, xlretFailed});
    for (int i = 0; i < 3; ++i) {
        XLOPER12 result = Marked();
        CoerceToInteger(result);
    }
    EXPECT_EQ(host.HostCallCount(xlCoerce), 3);
    EXPECT_EQ(host.HostCallCount(xlFree), 0);
    host.ClearCalls();
    EXPECT_EQ(host.HostCallCount(xlCoerce), 0);
}

TEST_F(HostFaults, TheLifecycleCountsEveryHostCallItMakes) {
    ASSERT_EQ(host.Open(), 1);
    std::vector<int> functions;
    for (const vhost::HostCall& call : host.Calls()) functions.push_back(call.function);
    for (const int function : {xlGetName, xlfRegister, xlFree, xlcOpen}) {
        EXPECT_EQ(host.HostCallCount(function), std::count(functions.begin(), functions.end(), function)) << function;
    }
}

// The accounts tell host memory given back twice from memory the host never
// handed out; neither is touched.
TEST(HostAccounts, CountFreesOfUnknownMemoryAndFreesRepeated) {
    vhost::Host host;
    host.InjectFault(Fault{xlCoerce, 1, FaultAnswer::OtherKind});
    XLOPER12 result{};
    ASSERT_EQ(host.Serve(xlCoerce, 0, nullptr, &result), xlretSuccess);
    LPXLOPER12 arguments[] = {&result};
    EXPECT_EQ(host.Serve(xlFree, 1, arguments, nullptr), xlretSuccess);
    EXPECT_EQ(host.Serve(xlFree, 1, arguments, nullptr), xlretSuccess);
    XCHAR own[] = {2, 'n', 'o'};
    XLOPER12 text{};
    text.xltype = xltypeStr;
    text.val.str = own;
    arguments[0] = &text;
    EXPECT_EQ(host.Serve(xlFree, 1, arguments, nullptr), xlretSuccess);
    const vhost::Accounts accounts = host.GetAccounts();
    EXPECT_EQ(accounts.hostBlocksOutstanding, 0);
    EXPECT_EQ(accounts.doubleFrees, 1);
    EXPECT_EQ(accounts.unknownFrees, 1);
}

}  // namespace
}  // namespace host_tests
