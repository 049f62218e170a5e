// Registered type texts the substitute host can call: a result letter and up
// to kMaxCallArguments argument letters, each one of B (double), H (unsigned
// 16-bit integer), U (value record) and F% (writable text), with an optional
// trailing $ for thread-safe functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vhost {

enum class Letter { Double, Unsigned16, Record, WritableText };

struct Signature {
    Letter result = Letter::Double;
    std::vector<Letter> arguments;
    bool threadSafe = false;
};

constexpr size_t kMaxCallArguments = 30;

// The signature of a type text, or nothing when the host cannot call it.
std::optional<Signature> ParseTypeText(const std::u16string& typeText);

}  // namespace vhost
