#include "display.h"

#include <charconv>
#include <cmath>

#include "text.h"

namespace voltaryx {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kFirstFixedExponent = -5;
constexpr int kLastFixedExponent = 14;
// A double has at most 767 significant decimal digits: with that many the
// scientific form is exact.
constexpr int kExactFractionDigits = 766;

std::string ErrorValueText(int32_t code) {
    const std::u16string text = vhost::ErrorText(code);
    // A code that is none of Excel's is a record the host cannot read.
    return text.empty() ? "#VALUE!" : vhost::Utf16ToUtf8(text);
}

std::string ArrayText(const vhost::Value& array, bool raw) {
    if (array.rows <= 0 || array.columns <= 0 ||
        array.elements.size() != static_cast<size_t>(array.rows) * static_cast<size_t>(array.columns)) {
        return "#VALUE!";
    }
    std::string out = "{";
    for (size_t i = 0; i < array.elements.size(); ++i) {
        if (i > 0) out.push_back(i % static_cast<size_t>(array.columns) == 0 ? ';' : ',');
        const vhost::Value& e = array.elements[i];
        if (e.kind == vhost::Kind::Text) {
            out += QuotedText(e.text);
        } else if (e.kind == vhost::Kind::Array || e.kind == vhost::Kind::Reference) {
            out += "#VALUE!";  // arrays hold no arrays
        } else {
            out += DisplayText(e, raw);
        }
    }
    out.push_back('}');
    return out;
}

}  // namespace

std::string CellNumberText(double x) {
    if (!std::isfinite(x)) return "#NUM!";
    if (x == 0) return "0";
    char exact[kExactFractionDigits + 16];
    const auto written =
        std::to_chars(exact, exact + sizeof exact, std::fabs(x), std::chars_format::scientific, kExactFractionDigits);
    // exact holds d.ddd...e±XXX
    std::string digits(1, exact[0]);
    digits.append(exact + 2, exact + 2 + kExactFractionDigits);
    int exponent = 0;
    const char* e = exact + 2 + kExactFractionDigits + 1;
    if (*e == '+') ++e;
    std::from_chars(e, written.ptr, exponent);

    const bool up = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (up) {
        int i = kSignificantDigits - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = x < 0 ? "-" : "";
    if (exponent >= kFirstFixedExponent && exponent <= kLastFixedExponent) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out += digits;
                out.append(integerDigits - digits.size(), '0');
            } else {
                out.append(digits, 0, integerDigits);
                out.push_back('.');
                out.append(digits, integerDigits, std::string::npos);
            }
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits, 1, std::string::npos);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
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

std::string DisplayText(const vhost::Value& value, bool raw) {
    switch (value.kind) {
        case vhost::Kind::Number:
            return raw ? RawNumberText(value.number) : CellNumberText(value.number);
        case vhost::Kind::Text:
            return vhost::Utf16ToUtf8(value.text);
        case vhost::Kind::Boolean:
            return value.boolean ? "TRUE" : "FALSE";
        case vhost::Kind::Error:
            return ErrorValueText(value.error);
        case vhost::Kind::Array:
            return ArrayText(value, raw);
        case vhost::Kind::Missing:
        case vhost::Kind::Empty:
            return "0";
        case vhost::Kind::Reference:
            break;
    }
    return "#VALUE!";
}

std::string ConstantText(const vhost::Value& value) {
    if (value.kind == vhost::Kind::Text) return QuotedText(value.text);
    return DisplayText(value, true);
}

}  // namespace voltaryx
