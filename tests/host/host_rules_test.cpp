// The rules the host keeps as Excel keeps them: one active host per
// process, functions not registered thread-safe run one at a time while
// thread-safe ones run at once, the sheet holds any cell of its full size
// and a reference costs nothing until it is coerced, and a coercion larger
// than the host's memory budget fails with xlretFailed.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "module_fixture.h"

namespace host_tests {
namespace {

using vhost::Area;
using vhost::Value;

Value Num(double x) { return Value::Number(x); }
Value Range(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
    return Value::Reference({Area{firstRow, lastRow, firstColumn, lastColumn}});
}

TEST(ActiveHost, ASecondHostStaysInactiveWhileTheFirstLives) {
    std::string error;
    {
        vhost::Host first;
        ASSERT_TRUE(first.Active());
        {
            vhost::Host second;
            EXPECT_FALSE(second.Active());
            EXPECT_FALSE(second.Load(VOLTARYX_MODULE_PATH, error));
            EXPECT_EQ(error, "another substitute host is already active in this process");
        }
        // The first still serves its module.
        ASSERT_TRUE(first.Load(VOLTARYX_MODULE_PATH, error)) << error;
        EXPECT_EQ(first.Open(), 1);
        EXPECT_EQ(first.Close(), 1);
    }
    vhost::Host later;
    EXPECT_TRUE(later.Active());
}

// How many calls were inside the function at once, at most. Each call waits
// inside until two calls were seen inside at once or `wait` has passed.
struct Overlap {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::chrono::milliseconds wait;

    void Enter() {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (most.load() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        --inside;
    }
};

int MostAtOnce(vhost::Host& host, const std::u16string& function, const std::vector<Value>& arguments,
               std::chrono::milliseconds wait, int callsPerThread) {
    Overlap overlap;
    overlap.wait = wait;
    host.SetCallHook([&overlap] { overlap.Enter(); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < callsPerThread; ++k) host.Call(function, arguments);
        });
    }
    for (std::thread& thread : threads) thread.join();
    host.SetCallHook(nullptr);
    return overlap.most.load();
}

// A function bound once is called as by its name; a name that is no
// worksheet function binds to nothing, and its calls give #NAME?.
TEST_F(OpenModule, BoundFunctionsAnswerAsCallsByName) {
    const std::vector<Value> arguments = {Value::Number(0.1), Value::Number(50)};
    const vhost::Host::Function cr = host.Bind(u"cr");
    ASSERT_TRUE(cr);
    EXPECT_EQ(host.Call(cr, arguments), host.Call(u"CR", arguments));
    for (const char16_t* name : {u"NoSuchFunction", u"GetVER", u""}) {
        const vhost::Host::Function none = host.Bind(name);
        EXPECT_FALSE(none);
        EXPECT_EQ(host.Call(none, arguments), Value::Error(xlerrName));
    }
}

TEST_F(OpenModule, FunctionsNotThreadSafeRunOneAtATime) {
    ASSERT_FALSE(host.FindRegistration(u"CR")->signature.threadSafe);
    EXPECT_EQ(MostAtOnce(host, u"CR", {Num(1), Num(1)}, std::chrono::milliseconds(5), 5), 1);
}

TEST_F(OpenModule, ThreadSafeFunctionsRunAtOnce) {
    ASSERT_TRUE(host.FindRegistration(u"LClpft")->signature.threadSafe);
    EXPECT_GE(MostAtOnce(host, u"LClpft", {Num(1), Num(1), Num(1), Num(1)}, std::chrono::seconds(10), 1), 2);
}

class SheetAndBudget : public OpenModule {
protected:
    // The return codes of the coercions of one call.
    std::vector<int> CoercionCodes() {
        std::vector<int> codes;
        for (const vhost::HostCall& call : host.Calls()) {
            if (call.function == xlCoerce) codes.push_back(call.returnCode);
        }
        return codes;
    }
};

TEST_F(SheetAndBudget, CellsAnywhereOnTheSheetHoldTheirLastValue) {
    struct Cell {
        int32_t row;
        int32_t column;
        Value value;
    };
    const Cell held[] = {
        {0, 0, Num(1)},
        {1048575, 16383, Value::Text(u"corner")},
        {1048575, 0, Value::Boolean(true)},
        {0, 16383, Value::Error(xlerrNA)},
    };
    for (const Cell& c : held) {
        ASSERT_TRUE(host.SetCell(c.row, c.column, Num(-5)));
        ASSERT_TRUE(host.SetCell(c.row, c.column, c.value));
        EXPECT_EQ(host.Dereference(Range(c.row, c.column, c.row, c.column)), c.value) << c.row << "," << c.column;
    }
    const Cell refused[] = {
        {1048576, 0, Num(1)},
        {0, 16384, Num(1)},
        {-1, 0, Num(1)},
        {2, 2, Value::Array(1, 1, {Num(1)})},
        {2, 2, Range(0, 0, 0, 0)},
    };
    for (const Cell& c : refused) EXPECT_FALSE(host.SetCell(c.row, c.column, c.value)) << c.row << "," << c.column;
    EXPECT_EQ(host.Dereference(Range(2, 2, 2, 2)), Value::Empty());
    EXPECT_EQ(host.Dereference(Value::Reference({Area{0, 0, 0, 0}}, 2)), Value::Error(xlerrRef));
    EXPECT_EQ(host.Dereference(Range(0, 0, 1048575, 16383)), Value::Error(xlerrValue))
        << "the whole sheet is more cells than the host holds as values";
}

// The largest reference held as values is a number of cells, the same on
// every target, whatever a value's size there.
TEST_F(SheetAndBudget, ReferencesUpToTwoFullColumnsAreHeldAsValues) {
    ASSERT_EQ(vhost::kMaxHeldCells, 2u * 1048576u);
    host.SetCell(0, 0, Num(7));
    const Value most = host.Dereference(Range(0, 0, 1048575, 1));
    ASSERT_EQ(most.kind, vhost::Kind::Array);
    EXPECT_EQ(most.elements.size(), vhost::kMaxHeldCells);
    EXPECT_EQ(most.elements[0], Num(7));
    // One row of three columns more than the limit allows, and the
    // three million cells of A1:C1000000.
    EXPECT_EQ(host.Dereference(Range(0, 0, 699050, 2)), Value::Error(xlerrValue));
    EXPECT_EQ(host.Dereference(Range(0, 0, 999999, 2)), Value::Error(xlerrValue));
}

// The budget holds for each thread: host memory another thread holds does
// not take from what a call gets.
TEST_F(SheetAndBudget, HostMemoryOtherThreadsHoldTakesNothingFromACall) {
    host.SetCell(0, 0, Num(100));
    host.SetMemoryBudget(size_t{1} << 20);
    // 20,000 records of 32 bytes, held by this thread until xlFree.
    XLOPER12 reference{};
    XLMREF12 areas{1, {{0, 19999, 0, 0}}};
    reference.xltype = xltypeRef;
    reference.val.mref.lpmref = &areas;
    reference.val.mref.idSheet = vhost::kSheetId;
    XLOPER12 target{};
    target.xltype = xltypeInt;
    target.val.w = xltypeMulti;
    XLOPER12 held{};
    LPXLOPER12 arguments[] = {&reference, &target};
    ASSERT_EQ(host.Serve(xlCoerce, 2, arguments, &held), xlretSuccess);
    Value answer;
    std::thread([&] { answer = host.Call(u"ResistorParallel", {Range(0, 0, 19999, 0)}); }).join();
    EXPECT_EQ(answer, Num(100));
    LPXLOPER12 freed[] = {&held};
    host.Serve(xlFree, 1, freed, nullptr);
    EXPECT_EQ(host.GetAccounts().hostBytesOutstanding, 0);
}

TEST_F(SheetAndBudget, ALargeMostlyEmptyRangeCoercesToItsFewValues) {
    host.SetCell(0, 0, Num(100));
    host.SetCell(999999, 0, Num(100));
    EXPECT_EQ(host.Call(u"ResistorParallel", {Range(0, 0, 999999, 0)}), Num(50));
    EXPECT_EQ(host.GetAccounts().hostBlocksOutstanding, 0);
}

TEST_F(SheetAndBudget, ACoercionBeyondTheBudgetFails) {
    host.SetCell(0, 0, Num(100));
    host.SetCell(99999, 0, Num(100));
    struct Case {
        size_t budget;
        Value reference;
        int code;
    } cases[] = {
        {size_t{1} << 20, Range(0, 0, 99999, 0), xlretFailed},  // 100,000 records of 32 bytes
        {size_t{1} << 20, Range(0, 0, 9999, 0), xlretSuccess},
        {vhost::kDefaultMemoryBudget, Range(0, 0, 999999, 9), xlretFailed},  // ten million cells
        {vhost::kDefaultMemoryBudget, Range(0, 0, 1048575, 16383), xlretFailed},
    };
    for (const Case& c : cases) {
        host.SetMemoryBudget(c.budget);
        host.ClearCalls();
        const Value result = host.Call(u"ResistorParallel", {c.reference});
        EXPECT_EQ(CoercionCodes(), std::vector<int>{c.code});
        if (c.code == xlretSuccess) {
            EXPECT_EQ(result, Num(100));
        } else {
            EXPECT_EQ(result.kind, vhost::Kind::Error);
        }
        const vhost::Accounts accounts = host.GetAccounts();
        EXPECT_EQ(accounts.hostBlocksOutstanding, 0);
        EXPECT_EQ(accounts.hostBytesOutstanding, 0);
    }
    EXPECT_GE(host.GetAccounts().refusedAllocations, 3);
}

}  // namespace
}  // namespace host_tests
