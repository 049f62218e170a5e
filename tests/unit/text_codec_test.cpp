// The substitute host's codec, which everything outside the module reads
// UTF-8 through: what is not UTF-8 becomes U+FFFD, one for each byte that
// cannot start or continue a character, so that a text read and written
// again reads back the same.
#include <string>

#include <gtest/gtest.h>

#include "text.h"

namespace {

TEST(TextCodec, ReadsUtf8AndReplacesWhatIsNotUtf8) {
    struct Case {
        const char* utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"CR(1,1)", u"CR(1,1)"},
        {"\xC2\xB5" "F \xE5\xB8\xAE \xF0\x9F\x98\x80", u"\u00B5F \u5E2E \U0001F600"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},                  // overlong NUL
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong '/'
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"1\xED\xBB\xBF" "9", u"1\uFFFD\uFFFD\uFFFD" "9"},  // an encoded surrogate
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE5\xB8", u"\uFFFD\uFFFD"},                  // cut short
        {"\xFF" "a", u"\uFFFD" "a"},
    };
    for (const Case& c : cases) {
        const std::u16string read = vhost::Utf8ToUtf16(c.utf8);
        EXPECT_EQ(read, c.expected) << c.utf8;
        EXPECT_EQ(vhost::Utf8ToUtf16(vhost::Utf16ToUtf8(read)), read) << c.utf8;
    }
}

}  // namespace
