// Conversions between the host's UTF-16 texts, UTF-8 and the add-in's
// 16-bit characters.
#pragma once

#include <string>

#include "excel_api.h"

namespace vhost {

// Malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

inline std::u16string FromXchars(const XCHAR* text, size_t length) {
    std::u16string out(length, u'\0');
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(text[i]);
    return out;
}

// Case-insensitive comparison of ASCII letters, as Excel compares names.
bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b);

}  // namespace vhost
