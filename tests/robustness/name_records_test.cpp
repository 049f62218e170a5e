// The name xlAutoRegister12 receives is a counted text, and its count is the
// only extent it has: the module reads the characters within the count and
// none after the first that differs from a procedure's name, and never looks
// for a terminator. Each name below is held in storage that ends where the
// module must stop reading, so the sanitizer build stops at any read beyond.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cycle.h"

namespace {

using vhost::Value;

TEST(OnDemandNames, AreReadOnlyWithinTheirCountAndUpToTheFirstDifference) {
    struct Case {
        const char* what;
        std::vector<XCHAR> storage;  // the count and as many characters as are there
        bool registers;
    } cases[] = {
        {"the procedure in lower case", {6, 'g', 'e', 't', 'c', 'i', 'n'}, true},
        {"one more letter", {7, 'g', 'e', 't', 'c', 'i', 'n', 'x'}, false},
        {"a count that claims more than is there, differing early", {6, 'G', 'e', 't', 'Z'}, false},
        {"a count beyond any procedure's length", {0xFFFF, 'G'}, false},
        {"an empty name", {0}, false},
        {"the command's name", {6, 'G', 'e', 't', 'V', 'E', 'R'}, false},
    };
    vhost::Host host;
    robustness::PrepareHost(host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storage of exactly the given size, on the heap where reads beyond
        // it are seen.
        std::unique_ptr<XCHAR[]> text(new XCHAR[c.storage.size()]);
        std::copy(c.storage.begin(), c.storage.end(), text.get());
        XLOPER12 name{};
        name.val.str = text.get();
        name.xltype = xltypeStr;
        const size_t before = host.Registrations().size();
        const Value reply = host.CallWithRawRecord("xlAutoRegister12", &name);
        EXPECT_EQ(reply.kind == vhost::Kind::Number, c.registers);
        EXPECT_EQ(host.Registrations().size(), before + (c.registers ? 1 : 0));
    }
    const vhost::Accounts accounts = host.GetAccounts();
    EXPECT_EQ(accounts.hostBlocksOutstanding, 0);
    EXPECT_EQ(accounts.unknownFrees, 0);
}

}  // namespace
