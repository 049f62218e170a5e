#include "display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "text.h"

namespace voltaryx {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kFirstFixedExponent = -5;
constexpr int kLastFixedExponent = 14;
constexpr int kExactFractionDigits = 766;

std::string ErrorValueText(int32_t code) {
    const std::u16string text = vhost::ErrorText(code);
    // A code that is none of Excel's is a record the host cannot read.
    return text.empty() ? "#VALUE!" : vhost::Utf16ToUtf8(text);
}

void AppendArrayText(const vhost::Value& array, bool raw, std::string& out) {
    if (array.rows <= 0 || array.columns <= 0 ||
        array.elements.size() != static_cast<size_t>(array.rows) * static_cast<size_t>(array.columns)) {
        out += "#VALUE!";
        return;
    }
    out.push_back('{');
    for (size_t i = 0; i < array.elements.size(); ++i) {
        if (i > 0) out.push_back(i % static_cast<size_t>(array.columns) == 0 ? ';' : ',');
        const vhost::Value& e = array.elements[i];
        if (e.kind == vhost::Kind::Text) {
            out += QuotedText(e.text);
        } else if (e.kind == vhost::Kind::Array || e.kind == vhost::Kind::Reference) {
            out += "#VALUE!";  // arrays hold no arrays
        } else {
            AppendDisplayText(e, raw, out);
        }
    }
    out.push_back('}');
}

// The first 15 significant decimal digits of x > 0, rounded half away from
// zero on its exact value, and the decimal exponent of the first.
// Adds one unit in the 15th digit.
void RoundUp(char (&digits)[kSignificantDigits], int& exponent) {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits[0] = '1';  // 9.99...95 became 10.0
        ++exponent;
    }
}

// The digits from the shortest decimal S that reads back to x, when S
// decides them. S lies within half a unit in the last place of x, at most
// 11.1 units of the 17th significant digit, so when S's 16th and 17th
// digits are further than that from 50, x lies on the same side of the
// half as S (or beyond a neighbouring 15-digit number that rounds the same
// way). Subnormal numbers have fewer bits: there the bound does not hold.
bool ShortestDecides(double x, char (&digits)[kSignificantDigits], int& exponent) {
    constexpr int kMargin = 12;
    if (x < std::numeric_limits<double>::min()) return false;
    char shown[32];
    const auto written = std::to_chars(shown, shown + sizeof shown, x, std::chars_format::scientific);
    char all[kSignificantDigits + 2];
    std::fill(all, all + sizeof all, '0');
    const char* e = std::find(shown, written.ptr, 'e');
    size_t count = 0;
    for (const char* p = shown; p < e && count < sizeof all; ++p) {
        if (*p != '.') all[count++] = *p;
    }
    const int tail = (all[kSignificantDigits] - '0') * 10 + (all[kSignificantDigits + 1] - '0');
    if (tail > 50 - kMargin && tail < 50 + kMargin) return false;
    std::copy(all, all + kSignificantDigits, digits);
    ++e;
    if (*e == '+') ++e;
    std::from_chars(e, written.ptr, exponent);
    if (tail >= 50) RoundUp(digits, exponent);
    return true;
}

// a * b as hi + lo exactly (Dekker's product, no fused multiply-add), for
// products far from overflow and underflow.
void ExactProduct(double a, double b, double& hi, double& lo) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const auto split = [](double v, double& high, double& low) {
        const double c = kSplitter * v;
        high = c - (c - v);
        low = v - high;
    };
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    hi = a * b;
    lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

// The `count` decimal digits of v (leading zeros included) at `out`, two
// at a time from the end.
void PutDigits(uint32_t v, char* out, int count) {
    static constexpr auto kPairs = [] {
        std::array<char, 200> pairs{};
        for (int i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    for (; count >= 2; count -= 2, v /= 100) {
        const uint32_t pair = v % 100;
        out[count - 2] = kPairs[2 * pair];
        out[count - 1] = kPairs[2 * pair + 1];
    }
    if (count == 1) out[0] = static_cast<char>('0' + v % 10);
}

// The digits of x from 1e-8 up to 1e15, where the scale 10^(14-e) that
// brings x to 15 integer digits is an exact double (at most 1e22): the
// scaled value is computed exactly as hi + lo, so its integer part and the
// side of the half it lies on are known exactly. hi lies below 2^53 with a
// spacing u of at most 1/8; its fraction is a multiple of u, as 0.5 is,
// and |lo| <= u/2, so lo decides only where the fraction is exactly 0.5.
bool ExactlyScaled(double x, char (&digits)[kSignificantDigits], int& exponent) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kLastPower = 22;
    constexpr double kLow = 1e14;   // the smallest 15-digit integer
    constexpr double kHigh = 1e15;  // the smallest 16-digit one
    if (!(x >= 1e-8 && x < kHigh)) return false;
    // floor(log10 x) or one less, from the binary exponent: 78913 / 2^18
    // is log10(2) rounded down, close enough for exponents this small.
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    int e = (binary * 78913) >> 18;
    double hi = 0, lo = 0;
    for (;;) {
        const int k = kSignificantDigits - 1 - e;
        if (k < 0 || k > kLastPower) return false;
        ExactProduct(x, kPowers[k], hi, lo);
        if (hi > kHigh || (hi == kHigh && lo >= 0)) {
            ++e;  // x * 10^k >= 1e15
        } else if (hi < kLow || (hi == kLow && lo < 0)) {
            --e;  // x * 10^k < 1e14
        } else {
            break;
        }
    }
    auto n = static_cast<uint64_t>(hi);
    const double fraction = hi - static_cast<double>(n);
    // Just below an integer hi (fraction 0, lo < 0) rounds to hi too.
    if (fraction > 0.5 || (fraction == 0.5 && lo >= 0)) ++n;
    if (n == 1000000000000000u) {
        n = 100000000000000u;
        ++e;
    }
    // The last 8 digits and the first 7, each in 32 bits.
    constexpr uint32_t kLastEight = 100000000;
    PutDigits(static_cast<uint32_t>(n % kLastEight), digits + 7, 8);
    PutDigits(static_cast<uint32_t>(n / kLastEight), digits, 7);
    exponent = e;
    return true;
}

void SignificantDigits(double x, char (&digits)[kSignificantDigits], int& exponent) {
    if (ExactlyScaled(x, digits, exponent)) return;
    if (ShortestDecides(x, digits, exponent)) return;
    // Two digits more, correctly rounded, decide the rounding unless they
    // read 50: then the exact value lies within 0.005 units of the 15th
    // digit of a half, and its exact expansion decides.
    constexpr int kGuarded = kSignificantDigits + 2;
    char shown[kGuarded + 16];
    auto written = std::to_chars(shown, shown + sizeof shown, x, std::chars_format::scientific, kGuarded - 1);
    const char* fraction = shown + 2;
    const char* e = shown + kGuarded + 2;
    bool up = fraction[kSignificantDigits - 1] >= '5';
    // A double has at most 767 significant decimal digits: with that many
    // the scientific form is exact.
    char exact[kExactFractionDigits + 16];
    if (fraction[kSignificantDigits - 1] == '5' && fraction[kSignificantDigits] == '0') {
        written = std::to_chars(exact, exact + sizeof exact, x, std::chars_format::scientific, kExactFractionDigits);
        up = exact[2 + kSignificantDigits - 1] >= '5';
        fraction = exact + 2;
        e = exact + 2 + kExactFractionDigits + 1;
        digits[0] = exact[0];
    } else {
        digits[0] = shown[0];
    }
    std::copy(fraction, fraction + kSignificantDigits - 1, digits + 1);
    if (*e == '+') ++e;
    std::from_chars(e, written.ptr, exponent);
    if (up) RoundUp(digits, exponent);
}

}  // namespace

void AppendCellNumberText(double x, std::string& out) {
    if (!std::isfinite(x)) {
        out += "#NUM!";
        return;
    }
    if (x == 0) {
        out.push_back('0');
        return;
    }
    char digits[kSignificantDigits];
    int exponent = 0;
    SignificantDigits(std::fabs(x), digits, exponent);
    size_t count = kSignificantDigits;
    while (count > 1 && digits[count - 1] == '0') --count;

    // Written into a buffer first, then appended at once: at most a sign,
    // "0." and four zeros, 15 digits and a point, or 15 digits, a point and
    // "E-308".
    char shown[32];
    char* p = shown;
    const auto put = [&p](const char* from, size_t n) { p = std::copy(from, from + n, p); };
    if (x < 0) *p++ = '-';
    if (exponent >= kFirstFixedExponent && exponent <= kLastFixedExponent) {
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            p = std::fill_n(p, -exponent - 1, '0');
            put(digits, count);
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            if (count <= integerDigits) {
                put(digits, count);
                p = std::fill_n(p, integerDigits - count, '0');
            } else {
                put(digits, integerDigits);
                *p++ = '.';
                put(digits + integerDigits, count - integerDigits);
            }
        }
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            put(digits + 1, count - 1);
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) *p++ = '0';
        p = std::to_chars(p, shown + sizeof shown, magnitude).ptr;
    }
    out.append(shown, static_cast<size_t>(p - shown));
}

std::string CellNumberText(double x) {
    std::string out;
    AppendCellNumberText(x, out);
    return out;
}

std::string RawNumberText(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, written.ptr);
}

std::string QuotedText(const std::u16string& text) {
    std::string out = "\"";
    for (const char c : vhost::Utf16ToUtf8(text)) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

void AppendDisplayText(const vhost::Value& value, bool raw, std::string& out) {
    switch (value.kind) {
        case vhost::Kind::Number:
            if (raw) {
                out += RawNumberText(value.number);
            } else {
                AppendCellNumberText(value.number, out);
            }
            return;
        case vhost::Kind::Text:
            vhost::AppendUtf8(value.text, out);
            return;
        case vhost::Kind::Boolean:
            out += value.boolean ? "TRUE" : "FALSE";
            return;
        case vhost::Kind::Error:
            out += ErrorValueText(value.error);
            return;
        case vhost::Kind::Array:
            AppendArrayText(value, raw, out);
            return;
        case vhost::Kind::Missing:
        case vhost::Kind::Empty:
            out.push_back('0');
            return;
        case vhost::Kind::Reference:
            break;
    }
    out += "#VALUE!";
}

std::string DisplayText(const vhost::Value& value, bool raw) {
    std::string out;
    AppendDisplayText(value, raw, out);
    return out;
}

std::string ConstantText(const vhost::Value& value) {
    if (value.kind == vhost::Kind::Text) return QuotedText(value.text);
    return DisplayText(value, true);
}

}  // namespace voltaryx
