#include "conversions.h"

#include <charconv>
#include <cmath>

#include "host.h"

namespace vhost {

std::optional<double> ParseNumberText(const std::u16string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    if (begin == end) return std::nullopt;
    std::string narrow;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(text[i]));
    }
    size_t start = 0;
    bool negative = false;
    if (narrow[0] == '+' || narrow[0] == '-') {
        negative = narrow[0] == '-';
        start = 1;
    }
    // Only decimal numbers: no "inf", "nan" or hexadecimal forms.
    if (start >= narrow.size() || !(std::isdigit(static_cast<unsigned char>(narrow[start])) || narrow[start] == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const char* first = narrow.data() + start;
    const char* last = narrow.data() + narrow.size();
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
    return negative ? -value : value;
}

double RoundHalfAway(double x) { return std::round(x); }

Value ToDoubleArgument(const Value& value) {
    switch (value.kind) {
        case Kind::Number:
            return value;
        case Kind::Boolean:
            return Value::Number(value.boolean ? 1 : 0);
        case Kind::Text: {
            const auto number = ParseNumberText(value.text);
            return number ? Value::Number(*number) : Value::Error(xlerrValue);
        }
        case Kind::Error:
            return value;
        case Kind::Missing:
        case Kind::Empty:
            return Value::Number(0);
        case Kind::Array:
            // A single cell shows the array's first element.
            if (value.elements.empty()) return Value::Error(xlerrValue);
            return ToDoubleArgument(value.elements[0]);
        case Kind::Reference:
            // References are resolved to their cells' values before this.
            return Value::Error(xlerrValue);
    }
    return Value::Error(xlerrValue);
}

}  // namespace vhost
