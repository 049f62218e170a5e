// The host-call layer on its own: this test program exports no host entry,
// so calls fail while no entry has been handed over through the setter; a
// fake entry then shows what reaches the host and that temporaries belong to
// their thread. Reading a released temporary fails the sanitizer build.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "exports.h"
#include "host_calls.h"

namespace {

struct Seen {
    int function = 0;
    int count = 0;
    std::vector<std::u16string> texts;
    std::vector<double> numbers;
    std::vector<int> integers;
};

thread_local Seen t_seen;

int XLL_CALL FakeEntry(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    t_seen = Seen{};
    t_seen.function = function;
    t_seen.count = count;
    for (int i = 0; i < count; ++i) {
        const XLOPER12& a = *arguments[i];
        if (a.xltype == xltypeStr) {
            t_seen.texts.emplace_back(a.val.str + 1, a.val.str + 1 + a.val.str[0]);
        } else if (a.xltype == xltypeNum) {
            t_seen.numbers.push_back(a.val.num);
        } else if (a.xltype == xltypeInt) {
            t_seen.integers.push_back(a.val.w);
        }
    }
    if (result != nullptr) {
        result->xltype = xltypeNum;
        result->val.num = 42;
    }
    return xlretSuccess;
}

TEST(HostCalls, FailWithoutAnEntry) {
    // A null entry takes back what earlier tests handed over; the program
    // exports none for the layer to find.
    SetExcel12EntryPt(nullptr);
    XLOPER12 result{};
    result.xltype = xltypeNil;
    EXPECT_EQ(Excel12f(xlGetName, &result, 0), xlretFailed);
    EXPECT_EQ(result.xltype, xltypeNil);
    EXPECT_EQ(Excel12f(xlcAlert, nullptr, 1, TempStr12(XLSTR("dropped"))), xlretFailed);
}

TEST(HostCalls, PassTemporariesToTheEntry) {
    SetExcel12EntryPt(&FakeEntry);
    XLOPER12 result{};
    EXPECT_EQ(Excel12f(xlfRegister, &result, 3, TempStr12(XLSTR("电阻1,电阻2")), TempNum12(1.5), TempInt12(64)),
              xlretSuccess);
    EXPECT_EQ(t_seen.function, xlfRegister);
    EXPECT_EQ(t_seen.count, 3);
    EXPECT_EQ(t_seen.texts, std::vector<std::u16string>{u"电阻1,电阻2"});
    EXPECT_EQ(t_seen.numbers, std::vector<double>{1.5});
    EXPECT_EQ(t_seen.integers, std::vector<int>{64});
    EXPECT_EQ(result.val.num, 42);
}

TEST(HostCalls, RefuseCountsOutsideTheLimit) {
    SetExcel12EntryPt(&FakeEntry);
    EXPECT_EQ(Excel12f(xlFree, nullptr, -1), xlretInvCount);
    EXPECT_EQ(Excel12v(xlFree, nullptr, 256, nullptr), xlretInvCount);
}

TEST(HostCalls, TemporariesOfOneThreadSurviveAnotherThreadsCalls) {
    SetExcel12EntryPt(&FakeEntry);
    LPXLOPER12 mine = TempStr12(XLSTR("kept"));
    std::thread other([] {
        for (int i = 0; i < 100; ++i) Excel12f(xlcAlert, nullptr, 1, TempStr12(XLSTR("other")));
    });
    other.join();
    EXPECT_EQ(Excel12f(xlcAlert, nullptr, 1, mine), xlretSuccess);
    EXPECT_EQ(t_seen.texts, std::vector<std::u16string>{u"kept"});
}

TEST(HostCalls, CountedTextsAreCappedAtTheirLimit) {
    SetExcel12EntryPt(&FakeEntry);
    std::basic_string<XCHAR> longText(40000, XCHAR('x'));
    Excel12f(xlcAlert, nullptr, 1, TempStr12(longText.c_str()));
    ASSERT_EQ(t_seen.texts.size(), 1u);
    EXPECT_EQ(t_seen.texts[0].size(), 32767u);
    Excel12f(xlcAlert, nullptr, 1, TempStr12(XLSTR("")));
    EXPECT_EQ(t_seen.texts, std::vector<std::u16string>{u""});
}

}  // namespace
