#include "text_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// Precision beyond this adds nothing to a double but digits of its binary
// expansion; it bounds the scratch buffer.
constexpr int kMaxPrecision = 60;
constexpr int kMaxWidth = 100;

struct Sink {
    XCHAR* out;
    size_t limit;  // characters that may be written before the terminator
    size_t length;
    bool full;

    void Put(XCHAR c) {
        if (length < limit) {
            out[length++] = c;
        } else {
            full = true;
        }
    }
};

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = 6;
};

bool IsDigit(XCHAR c) { return c >= '0' && c <= '9'; }

// Renders one fixed-point number as narrow text; answers its length.
size_t RenderFixed(char* buffer, size_t size, double value, const Spec& spec, bool upper) {
    size_t n = 0;
    const bool negative = std::signbit(value) && !std::isnan(value);
    if (negative) {
        buffer[n++] = '-';
    } else if (spec.plus) {
        buffer[n++] = '+';
    } else if (spec.space) {
        buffer[n++] = ' ';
    }
    const double magnitude = std::fabs(value);
    if (std::isnan(value) || std::isinf(value)) {
        const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        std::memcpy(buffer + n, word, 3);
        return n + 3;
    }
    const std::to_chars_result r = std::to_chars(buffer + n, buffer + size, magnitude,
                                                 std::chars_format::fixed, spec.precision);
    if (r.ec != std::errc()) {
        return n;
    }
    n = static_cast<size_t>(r.ptr - buffer);
    if (spec.alternate && spec.precision == 0 && n < size) {
        buffer[n++] = '.';
    }
    return n;
}

void EmitNumber(Sink& sink, double value, const Spec& spec, bool upper) {
    // Sign, 309 integer digits, point and the precision fit in this buffer.
    char buffer[16 + 309 + kMaxPrecision];
    const size_t n = RenderFixed(buffer, sizeof buffer, value, spec, upper);
    const bool finite = std::isfinite(value);
    const size_t pad = spec.width > static_cast<int>(n) ? static_cast<size_t>(spec.width) - n : 0;
    if (spec.left) {
        for (size_t i = 0; i < n; ++i) sink.Put(static_cast<XCHAR>(buffer[i]));
        for (size_t i = 0; i < pad; ++i) sink.Put(' ');
        return;
    }
    size_t start = 0;
    if (spec.zero && finite) {
        // Zeros go between the sign and the digits.
        if (n > 0 && (buffer[0] == '-' || buffer[0] == '+' || buffer[0] == ' ')) {
            sink.Put(static_cast<XCHAR>(buffer[0]));
            start = 1;
        }
        for (size_t i = 0; i < pad; ++i) sink.Put('0');
    } else {
        for (size_t i = 0; i < pad; ++i) sink.Put(' ');
    }
    for (size_t i = start; i < n; ++i) sink.Put(static_cast<XCHAR>(buffer[i]));
}

// Reads the conversion that starts after a '%' at format[i]; answers the
// index just past it, or 0 when the text there is no conversion we know.
size_t ReadSpec(const XCHAR* format, size_t i, Spec& spec, XCHAR& conversion) {
    for (;; ++i) {
        const XCHAR c = format[i];
        if (c == '-') spec.left = true;
        else if (c == '+') spec.plus = true;
        else if (c == ' ') spec.space = true;
        else if (c == '0') spec.zero = true;
        else if (c == '#') spec.alternate = true;
        else break;
    }
    int width = 0;
    while (IsDigit(format[i])) {
        width = width * 10 + (format[i] - '0');
        if (width > kMaxWidth) width = kMaxWidth;
        ++i;
    }
    spec.width = width;
    if (format[i] == '.') {
        ++i;
        int precision = 0;
        while (IsDigit(format[i])) {
            precision = precision * 10 + (format[i] - '0');
            if (precision > kMaxPrecision) precision = kMaxPrecision;
            ++i;
        }
        spec.precision = precision;
    }
    // Length modifiers that mean double for %f are accepted and ignored.
    if (format[i] == 'l') ++i;
    conversion = format[i];
    if (conversion != 'f' && conversion != 'F') {
        return 0;
    }
    return i + 1;
}

}  // namespace

size_t FormatBounded(XCHAR* out, size_t capacity, const XCHAR* format, const double* values,
                     size_t count) {
    if (out == nullptr || capacity == 0) {
        return 0;
    }
    Sink sink{out, capacity - 1, 0, false};
    size_t next = 0;
    for (size_t i = 0; format != nullptr && format[i] != 0 && !sink.full;) {
        const XCHAR c = format[i];
        if (c != '%') {
            sink.Put(c);
            ++i;
            continue;
        }
        if (format[i + 1] == '%') {
            sink.Put('%');
            i += 2;
            continue;
        }
        Spec spec;
        XCHAR conversion = 0;
        const size_t end = ReadSpec(format, i + 1, spec, conversion);
        if (end == 0) {
            sink.Put(c);
            ++i;
            continue;
        }
        const double value = next < count ? values[next] : 0.0;
        ++next;
        EmitNumber(sink, value, spec, conversion == 'F');
        i = end;
    }
    size_t length = sink.length;
    if (sink.full && length > 0 && out[length - 1] >= 0xD800 && out[length - 1] <= 0xDBFF) {
        --length;
    }
    out[length] = 0;
    return length;
}
