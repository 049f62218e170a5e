// Host calls the host-call layer refuses to make: a call with an argument
// missing (a temporary the heap could not supply, a text too long for a
// local record) would be a different call, so it answers xlretInvXloper and
// the host never sees it.
#include <string>

#include <gtest/gtest.h>

#include "exports.h"
#include "host_calls.h"

namespace {

thread_local int t_calls = 0;
thread_local std::u16string t_lastText;

int XLL_CALL CountingEntry(int, int count, LPXLOPER12* arguments, LPXLOPER12) {
    ++t_calls;
    t_lastText.clear();
    if (count > 0 && arguments[0]->xltype == xltypeStr) {
        const XCHAR* counted = arguments[0]->val.str;
        t_lastText.assign(counted + 1, counted + 1 + counted[0]);
    }
    return xlretSuccess;
}

// Hands the layer a counting entry and takes it away again afterwards, so
// that this program is left without an entry as it started.
class HostRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        SetExcel12EntryPt(&CountingEntry);
        t_calls = 0;
    }
    void TearDown() override { SetExcel12EntryPt(nullptr); }
};

TEST_F(HostRefusals, ACallWithAnArgumentMissingIsNotMade) {
    EXPECT_EQ(Excel12f(xlfRegister, nullptr, 3, TempStr12(XLSTR("Voltaryx")), nullptr, TempStr12(XLSTR("GetCin"))),
              xlretInvXloper);
    LPXLOPER12 arguments[] = {TempStr12(XLSTR("path")), nullptr};
    EXPECT_EQ(Excel12v(xlcOpen, nullptr, 2, arguments), xlretInvXloper);
    EXPECT_EQ(Excel12v(xlcOpen, nullptr, 1, nullptr), xlretInvXloper);
    EXPECT_EQ(t_calls, 0);
    EXPECT_EQ(Excel12v(xlcClose, nullptr, 0, nullptr), xlretSuccess);
    EXPECT_EQ(t_calls, 1);
}

TEST_F(HostRefusals, LocalTextsHoldAtMost255Characters) {
    LocalText storage;
    const std::basic_string<XCHAR> longest(255, XCHAR('x'));
    ASSERT_EQ(Excel12f(xlcAlert, nullptr, 1, LocalStr12(storage, longest.c_str())), xlretSuccess);
    EXPECT_EQ(t_lastText, std::u16string(255, u'x'));
    EXPECT_EQ(LocalStr12(storage, (longest + XCHAR('y')).c_str()), nullptr);
    EXPECT_EQ(Excel12f(xlcAlert, nullptr, 1, LocalStr12(storage, XLSTR(""))), xlretSuccess);
    EXPECT_EQ(t_lastText, u"");
    EXPECT_EQ(t_calls, 2);
}

}  // namespace
