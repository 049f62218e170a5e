#include "display.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

void SignificantDigits(double x, char (&digits)[kSignificantDigits], int& exponent) {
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
    const std::string_view shown(digits, count);

    if (x < 0) out.push_back('-');
    if (exponent >= kFirstFixedExponent && exponent <= kLastFixedExponent) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += shown;
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            if (count <= integerDigits) {
                out += shown;
                out.append(integerDigits - count, '0');
            } else {
                out += shown.substr(0, integerDigits);
                out.push_back('.');
                out += shown.substr(integerDigits);
            }
        }
        return;
    }
    out.push_back(digits[0]);
    if (count > 1) {
        out.push_back('.');
        out += shown.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out.push_back('0');
    char number[8];
    out.append(number, std::to_chars(number, number + sizeof number, magnitude).ptr);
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
            out += vhost::Utf16ToUtf8(value.text);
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
