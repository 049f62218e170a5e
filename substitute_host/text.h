// Conversions between the host's UTF-16 texts, UTF-8 and the add-in's
// 16-bit characters.
#pragma once

#include <string>
#include <string_view>

#include "excel_api.h"

namespace vhost {

// Malformed input becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
// The same appended to `out`.
void AppendUtf8(std::u16string_view text, std::string& out);

inline std::u16string FromXchars(const XCHAR* text, size_t length) { return std::u16string(text, text + length); }

// An ASCII letter in upper case, any other character as it is: Excel
// compares names ignoring the case of ASCII letters only.
constexpr char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Case-insensitive comparison of ASCII letters, as Excel compares names.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace vhost
