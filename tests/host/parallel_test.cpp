// ResistorParallel through the substitute host, with its worksheet: numbers,
// ranges with empty, text, boolean and error cells, array constants, error
// ordering, cells not calculated yet, and calls from many threads at once.
#include <thread>
#include <vector>

#include "module_fixture.h"

namespace host_tests {
namespace {

using vhost::Area;
using vhost::Value;

// Puts known cells on the host's sheet, calls worksheet functions by name and checks both the
// answer and the traffic it caused. SetUp fills columns A and C, small builders turn numbers,
// errors, areas and columns into Value arguments, and the tests hand these to the host. Tests that
// read the host's call record clear it just before the call they count. The last test shares one
// host among threads and reads the accounts once they have joined.
Value Num(double x) { return Value::Number(x); }
Value Err(int32_t code) { return Value::Error(code); }
// A1-style reference on the host's sheet, zero-based rows and columns.
Value Range(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
    // Area wants both rows before both columns, so the corners are reordered: Range(0, 0, 2, 0)
    // becomes Area{0, 2, 0, 0}, which is A1:A3.
    return Value::Reference({Area{firstRow, lastRow, firstColumn, lastColumn}});
}
Value Column(std::vector<Value> values) {
    // Read before the move, because the order in which arguments are evaluated is unspecified and
    // a size taken beside std::move could come from an emptied vector.
    const auto rows = static_cast<int32_t>(values.size());
    return Value::Array(rows, 1, std::move(values));
}

class ParallelResistance : public OpenModule {
protected:
    void SetUp() override {
        OpenModule::SetUp();
        // Column A: 100, empty, 100, "x", TRUE, #DIV/0!, 0; column B empty.
        host.SetCell(0, 0, Num(100));
        host.SetCell(2, 0, Num(100));
        host.SetCell(3, 0, Value::Text(u"x"));
        host.SetCell(4, 0, Value::Boolean(true));
        host.SetCell(5, 0, Err(xlerrDiv0));
        host.SetCell(6, 0, Num(0));
        // Column C: 1000, 2200, 4700.
        host.SetCell(0, 2, Num(1000));
        host.SetCell(1, 2, Num(2200));
        host.SetCell(2, 2, Num(4700));
    }

    Value Parallel(const std::vector<Value>& arguments) { return host.Call(u"ResistorParallel", arguments); }
};

// Where several faults meet in these rows, the last one answers: 100, #N/A, -1 gives #VALUE!,
// while -1, #N/A, 100 gives #N/A. The errors passed on here all come with a usable number; #DIV/0!
// alone gives #VALUE!. C1:C3 gives 1 / (1/1000 + 1/2200 + 1/4700), about 599.768.
TEST_F(ParallelResistance, WalksNumbersRangesArraysAndErrors) {
    const Value array22 = Value::Array(2, 2, {Num(100), Num(100), Num(100), Num(100)});
    const Value na = Err(xlerrNA);
    const Value valueError = Err(xlerrValue);
    struct Case {
        const char* what;
        std::vector<Value> arguments;
        Value expected;
    } cases[] = {
        {"two equal resistors", {Num(100), Num(100)}, Num(50)},
        {"three resistors", {Num(10), Num(20), Num(30)}, Num(5.454545454545454)},
        {"a range", {Range(0, 2, 2, 2)}, Num(599.7679814385151)},
        {"an array constant", {array22}, Num(25)},
        {"empty cells are skipped", {Range(0, 0, 2, 0)}, Num(50)},
        {"a range and numbers", {Range(0, 0, 2, 0), Num(100)}, Num(33.333333333333336)},
        {"zero", {Num(100), Num(0)}, valueError},
        {"negative", {Num(100), Num(-50)}, valueError},
        {"zero in a cell", {Range(0, 0, 0, 0), Range(6, 0, 6, 0)}, valueError},
        {"text in a cell", {Range(0, 0, 3, 0)}, valueError},
        {"boolean in a cell", {Range(4, 0, 4, 0), Num(100)}, valueError},
        {"text that reads as a number", {Value::Text(u"100")}, valueError},
        {"TRUE", {Value::Boolean(true), Num(100)}, valueError},
        {"text in an array", {Value::Array(1, 2, {Num(100), Value::Text(u"100")})}, valueError},
        {"#N/A then 100", {na, Num(100)}, na},
        {"100, #N/A, -1", {Num(100), na, Num(-1)}, valueError},
        {"-1, #N/A, 100", {Num(-1), na, Num(100)}, na},
        {"an error cell in a range", {Range(0, 0, 5, 0), Range(2, 0, 2, 0)}, Err(xlerrDiv0)},
        {"an error in an array", {Value::Array(1, 2, {Num(100), Err(xlerrNum)})}, Err(xlerrNum)},
        {"#DIV/0! alone", {Err(xlerrDiv0)}, valueError},
        {"only errors", {na, Err(xlerrRef)}, valueError},
        {"only left out", {Value::Missing(), Value::Missing()}, valueError},
        {"nothing at all", {}, valueError},
        {"only empty cells", {Range(0, 1, 9, 1)}, valueError},
        {"an empty direct value", {Value::Empty(), Num(100)}, valueError},
        {"another sheet", {Value::Reference({Area{0, 0, 0, 0}}, 2), Num(100)}, valueError},
        {"several areas", {Value::Reference({Area{0, 0, 0, 0}, Area{2, 2, 0, 0}}), Num(100)}, valueError},
        {"the host's sheet by name", {Value::Reference({Area{0, 2, 0, 0}}, vhost::kSheetId)}, Num(50)},
    };
    for (const Case& c : cases) EXPECT_EQ(Parallel(c.arguments), c.expected) << c.what;
}

// Left-out arguments are skipped, so 100 in the last slot alone gives 100, and a second 100 in the
// first slot halves that to 50.
TEST_F(ParallelResistance, TakesTheTwentyNinthArgumentLikeTheFirst) {
    std::vector<Value> arguments(29, Value::Missing());
    arguments[28] = Num(100);
    EXPECT_EQ(Parallel(arguments), Num(100));
    arguments[0] = Num(100);
    EXPECT_EQ(Parallel(arguments), Num(50));
    arguments[28] = Err(xlerrNA);
    EXPECT_EQ(Parallel(arguments), Err(xlerrNA));
    // #N/A still stands in slot 28, so the answer #VALUE! shows that the count itself is refused,
    // not that the error is passed on.
    arguments.push_back(Num(1));
    EXPECT_EQ(Parallel(arguments), Err(xlerrValue)) << "a thirtieth argument is one too many";
}

TEST_F(ParallelResistance, GivesBackEveryCoercedArray) {
    host.ClearCalls();
    EXPECT_EQ(Parallel({Range(0, 2, 2, 2), Column({Num(100)}), Num(5)}).kind, vhost::Kind::Number);
    int coerced = 0;
    int freed = 0;
    for (const vhost::HostCall& call : host.Calls()) {
        coerced += call.function == xlCoerce;
        freed += call.function == xlFree;
        if (call.function == xlCoerce) {
            // ASSERT, since the next two checks index the second argument, which carries the
            // wanted type: an integer holding xltypeMulti.
            ASSERT_EQ(call.arguments.size(), 2u);
            EXPECT_EQ(call.types[1], xltypeInt);
            EXPECT_EQ(call.arguments[1].number, xltypeMulti);
        }
    }
    // The range and the array are coerced once each; the plain 5 needs no coercion.
    EXPECT_EQ(coerced, 2);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(host.GetAccounts().hostBlocksOutstanding, 0);
}

TEST_F(ParallelResistance, CellsNotCalculatedYetAreCalculatedAndTheCallRepeated) {
    host.SetUncalculatedCell(0, 3, Num(100));
    host.ClearCalls();
    // The first argument's array is coerced and given back before the
    // second answers "not calculated"; the function then answers null with
    // nothing left allocated, and the host calls again.
    EXPECT_EQ(Parallel({Column({Num(100)}), Range(0, 3, 0, 3)}), Num(50));
    std::vector<int> codes;
    for (const vhost::HostCall& call : host.Calls()) {
        if (call.function == xlCoerce) codes.push_back(call.returnCode);
    }
    // The first try gives success for the column and xlretUncalced for D1; the repeat coerces both
    // again, hence four codes from two arguments.
    EXPECT_EQ(codes, (std::vector<int>{xlretSuccess, xlretUncalced, xlretSuccess, xlretSuccess}));
    const vhost::Accounts accounts = host.GetAccounts();
    EXPECT_EQ(accounts.recalculations, 1);
    EXPECT_EQ(accounts.hostBlocksOutstanding, 0);
    // One result came back, from the repeated call.
    EXPECT_EQ(accounts.resultsReleased, 1);
}

TEST_F(ParallelResistance, ReferencesToOneCellGiveNumberArgumentsTheirValue) {
    host.SetCell(0, 5, Num(1));
    host.SetUncalculatedCell(1, 5, Num(1));
    EXPECT_EQ(host.Call(u"CR", {Range(0, 5, 0, 5), Range(1, 5, 1, 5)}), Num(159.15494309189498));
    // F1:F2 has no single value to hand over, so it is refused although both cells hold 1.
    EXPECT_EQ(host.Call(u"CR", {Range(0, 5, 1, 5), Num(1)}), Err(xlerrValue));
    EXPECT_EQ(host.Call(u"CR", {Range(5, 0, 5, 0), Num(1)}), Err(xlerrDiv0));
    EXPECT_EQ(host.Call(u"CR", {Range(0, 1, 0, 1), Num(1)}), Err(xlerrValue)) << "an empty cell is 0";
}

TEST_F(ParallelResistance, ManyThreadsAtOnceGetTheResultsOfOne) {
    const std::vector<std::vector<Value>> calls = {
        {Range(0, 2, 2, 2)},
        {Value::Array(2, 2, {Num(100), Num(100), Num(100), Num(100)}), Num(4700)},
        {Range(0, 0, 2, 0), Err(xlerrNA)},
        {Range(0, 0, 5, 0)},
        {Num(10), Num(20), Num(30)},
    };
    std::vector<Value> expected;
    // Worked out on one thread first; the threads are compared with these, so the test shows
    // agreement, not that the values are right.
    for (const auto& arguments : calls) expected.push_back(Parallel(arguments));

    constexpr int kThreads = 16;
    constexpr int kRounds = 200;
    // One counter per thread: separate ints in a vector can be written at once without a lock.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads run; the rest is captured by
        // reference and must live until the join.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // The offset makes threads run different calls in the same round: in round 0,
                // thread 0 takes call 0 and thread 7 takes 7 % 5 = 2.
                const size_t k = static_cast<size_t>(round + t) % calls.size();
                if (Parallel(calls[k]) != expected[k]) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(host.GetAccounts().hostBlocksOutstanding, 0);
    EXPECT_EQ(host.GetAccounts().unknownFrees, 0);
}

}  // namespace
}  // namespace host_tests
