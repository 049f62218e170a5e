/*
 * Formats doubles by a printf-like format into a bounded buffer of 16-bit characters, independent
 * of the locale. FormatBounded walks the format, copies ordinary characters and lets
 * ReadConversion parse what follows a '%'; EmitNumber then pads the narrow text that RenderFixed
 * makes. Output goes through one Sink, whose `full` flag ends the walk once a character has been
 * refused.
 */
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

// `full` is set only when a character is refused, so a text that exactly fits does not count as
// cut.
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

struct Conversion {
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
size_t RenderFixed(char* buffer, size_t size, double value, const Conversion& conversion, bool upper) {
    size_t n = 0;
    // The sign bit, not a comparison with zero, decides: -0.0 prints with a minus, and so does
    // -0.001 at one decimal, as -0.0. A NaN never gets a minus.
    const bool negative = std::signbit(value) && !std::isnan(value);
    if (negative) {
        buffer[n++] = '-';
    } else if (conversion.plus) {
        buffer[n++] = '+';
    } else if (conversion.space) {
        buffer[n++] = ' ';
    }
    const double magnitude = std::fabs(value);
    if (std::isnan(value) || std::isinf(value)) {
        const char* word = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        std::memcpy(buffer + n, word, 3);
        return n + 3;
    }
    const std::to_chars_result r = std::to_chars(buffer + n, buffer + size, magnitude,
                                                 std::chars_format::fixed, conversion.precision);
    // Not reached from EmitNumber: the longest text is 1 + 309 + 1 + 60 = 371 characters and its
    // buffer holds 385.
    if (r.ec != std::errc()) {
        return n;
    }
    n = static_cast<size_t>(r.ptr - buffer);
    // The '#' flag keeps the point when no decimals follow: "%#.0f" prints 3 as "3.".
    if (conversion.alternate && conversion.precision == 0 && n < size) {
        buffer[n++] = '.';
    }
    return n;
}

void EmitNumber(Sink& sink, double value, const Conversion& conversion, bool upper) {
    // Sign, 309 integer digits, point and the precision fit in this buffer.
    char buffer[16 + 309 + kMaxPrecision];
    const size_t n = RenderFixed(buffer, sizeof buffer, value, conversion, upper);
    const bool finite = std::isfinite(value);
    // Compared before subtracting, as the unsigned difference would wrap when the text is wider
    // than the field. For -2.5, "%8.2f" has n = 5 and pad = 3; "%08.2f" gives "-0002.50".
    const size_t pad = conversion.width > static_cast<int>(n) ? static_cast<size_t>(conversion.width) - n : 0;
    if (conversion.left) {
        for (size_t i = 0; i < n; ++i) sink.Put(static_cast<XCHAR>(buffer[i]));
        for (size_t i = 0; i < pad; ++i) sink.Put(' ');
        return;
    }
    size_t start = 0;
    // Infinities and NaNs are padded with spaces even under the '0' flag: "%06f" gives "   inf".
    if (conversion.zero && finite) {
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
size_t ReadConversion(const XCHAR* format, size_t i, Conversion& conversion, XCHAR& letter) {
    // Flags may come in any order and repeat. A leading 0 is taken here, so "%08.2f" has the zero
    // flag and width 8.
    for (;; ++i) {
        const XCHAR c = format[i];
        if (c == '-') conversion.left = true;
        else if (c == '+') conversion.plus = true;
        else if (c == ' ') conversion.space = true;
        else if (c == '0') conversion.zero = true;
        else if (c == '#') conversion.alternate = true;
        else break;
    }
    int width = 0;
    while (IsDigit(format[i])) {
        width = width * 10 + (format[i] - '0');
        // Clamped after each digit, so the next step reaches at most 100 * 10 + 9 and a long run
        // of digits cannot overflow.
        if (width > kMaxWidth) width = kMaxWidth;
        ++i;
    }
    conversion.width = width;
    if (format[i] == '.') {
        ++i;
        // A point without digits means precision 0, not the default 6.
        int precision = 0;
        while (IsDigit(format[i])) {
            precision = precision * 10 + (format[i] - '0');
            if (precision > kMaxPrecision) precision = kMaxPrecision;
            ++i;
        }
        conversion.precision = precision;
    }
    // Length modifiers that mean double for %f are accepted and ignored.
    if (format[i] == 'l') ++i;
    letter = format[i];
    // A format that ends early, such as "%5", lands here with the terminator as its letter.
    // Success answers at least 2, so 0 is unambiguous.
    if (letter != 'f' && letter != 'F') {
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
        Conversion conversion;
        XCHAR letter = 0;
        const size_t end = ReadConversion(format, i + 1, conversion, letter);
        // Only the '%' is copied and no value is used up; the rest follows as ordinary characters,
        // so "%s" comes out as "%s".
        if (end == 0) {
            sink.Put(c);
            ++i;
            continue;
        }
        const double value = next < count ? values[next] : 0.0;
        ++next;
        EmitNumber(sink, value, conversion, letter == 'F');
        i = end;
    }
    size_t length = sink.length;
    // Only a cut text loses a trailing first half of a surrogate pair; one that the format itself
    // ends with stays.
    if (sink.full && length > 0 && out[length - 1] >= 0xD800 && out[length - 1] <= 0xDBFF) {
        --length;
    }
    out[length] = 0;
    return length;
}
