/*
 * Reads a type text from left to right into letters, then splits off the first one as the result;
 * a single unknown character rejects the whole text.
 */
#include "type_text.h"

namespace vhost {

std::optional<Signature> ParseTypeText(const std::u16string& typeText) {
    std::vector<Letter> letters;
    bool threadSafe = false;
    for (size_t i = 0; i < typeText.size(); ++i) {
        const char16_t c = typeText[i];
        if (c == u'$' && i + 1 == typeText.size() && !letters.empty()) {
            threadSafe = true;
        } else if (c == u'B') {
            letters.push_back(Letter::Double);
        } else if (c == u'H') {
            letters.push_back(Letter::Unsigned16);
        } else if (c == u'U') {
            letters.push_back(Letter::Record);
        } else if (c == u'F' && i + 1 < typeText.size() && typeText[i + 1] == u'%') {
            letters.push_back(Letter::WritableText);
            // Skips the %, so that F% counts as one letter.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // One extra for the result letter: 30 arguments make 31 letters.
    if (letters.empty() || letters.size() > kMaxCallArguments + 1) return std::nullopt;
    // H works for arguments only: Native<uint16_t> has no Into.
    if (letters[0] == Letter::Unsigned16) return std::nullopt;
    Signature signature;
    signature.result = letters[0];
    signature.arguments.assign(letters.begin() + 1, letters.end());
    signature.threadSafe = threadSafe;
    return signature;
}

}  // namespace vhost
