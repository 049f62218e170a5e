#include "formula.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "display.h"
#include "excel_api.h"
#include "text.h"

namespace voltaryx {

namespace {

constexpr char32_t kEnd = 0xFFFFFFFF;  // no code point has this value

// The error codes a formula can spell, as their texts.
constexpr int32_t kErrorCodes[] = {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef,
                                   xlerrName, xlerrNum,  xlerrNA,    xlerrGettingData};

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsNameStart(char32_t c) { return IsLetter(c) || c == U'_'; }
bool IsNameCharacter(char32_t c) { return IsNameStart(c) || IsDigit(c) || c == U'.'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

char32_t Upper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - 32 : c; }

// The UTF-16 units of the character at `at`: two for a surrogate pair.
size_t CharacterUnits(const std::u16string& text, size_t at) {
    const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
                      text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

// A character as a message quotes it: itself when printable, else U+XXXX.
std::string CharacterText(const std::u16string& character) {
    const char16_t c = character[0];
    if (character.size() == 1 && (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out = "U+";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
        return out;
    }
    return "'" + vhost::Utf16ToUtf8(character) + "'";
}

// The formula as UTF-16 through the host's codec, no longer than a formula
// may be. The codec reads malformed UTF-8 (stray or missing continuation
// bytes, overlong forms, surrogates, values past U+10FFFF) as U+FFFD or as
// another character; either way the character's own UTF-8 form differs from
// the bytes it was read from.
bool Decode(const std::string& utf8, std::u16string& out, FormulaError& error) {
    out = vhost::Utf8ToUtf16(utf8);
    size_t byte = 0;
    for (size_t at = 0; at < out.size();) {
        const size_t units = CharacterUnits(out, at);
        if (at + units > kMaxFormulaCharacters) {
            error = {at + 1, "formula longer than " + std::to_string(kMaxFormulaCharacters) + " characters"};
            return false;
        }
        const std::string bytes = vhost::Utf16ToUtf8(out.substr(at, units));
        if (utf8.compare(byte, bytes.size(), bytes) != 0) {
            error = {at + 1, "invalid UTF-8"};
            return false;
        }
        byte += bytes.size();
        at += units;
    }
    return true;
}

class Parser {
public:
    Parser(const std::u16string& text, bool references) : text_(text), references_(references) {}

    bool Formula(Node& root) {
        SkipSpaces();
        if (Peek() == kEnd) return Fail(1, "empty formula");
        if (Peek() == U'=') ++at_;
        if (!Expression(root, 0)) return false;
        SkipSpaces();
        if (Peek() != kEnd) return Fail(Here(), "expected the end of the formula");
        return true;
    }

    bool Argument(Node& root) {
        SkipSpaces();
        if (Peek() == kEnd) {
            root.kind = NodeKind::Omitted;
            root.position = Here();
            return true;
        }
        // An argument stands inside the call of the function form.
        if (!Expression(root, 1)) return false;
        SkipSpaces();
        if (Peek() != kEnd) return Fail(Here(), "expected the end of the argument");
        return true;
    }

    const FormulaError& Error() const { return error_; }

private:
    char32_t Peek() const { return at_ < text_.size() ? text_[at_] : kEnd; }
    size_t Here() const { return at_ + 1; }
    void SkipSpaces() {
        while (IsSpace(Peek())) ++at_;
    }
    bool Fail(size_t position, std::string message) {
        error_ = {position, std::move(message)};
        return false;
    }

    // `depth` is the number of calls around the expression.
    bool Expression(Node& out, int depth) {
        SkipSpaces();
        out.position = Here();
        const char32_t c = Peek();
        if (c == U'{') return ArrayConstant(out);
        if (c == kEnd || c == U',' || c == U')') return Fail(Here(), "expected a value");
        if (IsNameStart(c)) {
            const size_t start = Here();
            std::u16string name = Name();
            SkipSpaces();
            if (Peek() == U'(') return Call(out, std::move(name), start, depth);
            if (Boolean(name, out.value)) return true;
            vhost::Area cell;
            if (CellName(name, cell)) return Reference(out, cell, start, name);
            return Fail(Here(), "expected '(' after '" + NarrowName(name) + "'");
        }
        return Scalar(out.value, false);
    }

    // A number, text or error constant; TRUE and FALSE only inside arrays,
    // where no call can stand.
    bool Scalar(vhost::Value& out, bool insideArray) {
        const char32_t c = Peek();
        if (c == U'"') return Text(out);
        if (c == U'#') return ErrorValue(out);
        if (IsDigit(c) || c == U'.' || c == U'+' || c == U'-') return Number(out);
        if (insideArray && IsNameStart(c)) {
            const size_t start = Here();
            if (Boolean(Name(), out)) return true;
            return Fail(start, "expected a number, text, boolean or error value in the array");
        }
        if (insideArray && (c == kEnd || c == U',' || c == U';' || c == U'}' || c == U'{')) {
            return Fail(Here(), "expected a number, text, boolean or error value in the array");
        }
        if (c == kEnd) return Fail(Here(), "expected a value");
        return Fail(Here(), "unexpected character " + CharacterText(text_.substr(at_, CharacterUnits(text_, at_))));
    }

    // A1 or A1:B10, the two corners in either order.
    bool Reference(Node& out, vhost::Area area, size_t start, const std::u16string& name) {
        if (!references_) {
            return Fail(start, "the cell reference " + NarrowName(name) + " needs a sheet (--sheet FILE.csv)");
        }
        if (Peek() == U':') {
            ++at_;
            SkipSpaces();
            const size_t second = Here();
            vhost::Area corner;
            if (!IsNameStart(Peek()) || !CellName(Name(), corner)) {
                return Fail(second, "expected a cell after ':'");
            }
            area.firstRow = std::min(area.firstRow, corner.firstRow);
            area.lastRow = std::max(area.lastRow, corner.lastRow);
            area.firstColumn = std::min(area.firstColumn, corner.firstColumn);
            area.lastColumn = std::max(area.lastColumn, corner.lastColumn);
        }
        out.kind = NodeKind::Reference;
        out.value = vhost::Value::Reference({area});
        out.position = start;
        return true;
    }

    std::u16string Name() {
        std::u16string name;
        while (IsNameCharacter(Peek())) name.push_back(static_cast<char16_t>(text_[at_++]));
        return name;
    }

    static std::string NarrowName(const std::u16string& name) { return std::string(name.begin(), name.end()); }

    static bool Boolean(const std::u16string& name, vhost::Value& out) {
        if (vhost::SameNameIgnoringCase(name, u"TRUE")) {
            out = vhost::Value::Boolean(true);
            return true;
        }
        if (vhost::SameNameIgnoringCase(name, u"FALSE")) {
            out = vhost::Value::Boolean(false);
            return true;
        }
        return false;
    }

    bool Call(Node& out, std::u16string name, size_t start, int depth) {
        if (depth >= kMaxNestedCalls) {
            return Fail(start, "more than " + std::to_string(kMaxNestedCalls) + " nested calls");
        }
        out.kind = NodeKind::Call;
        out.name = std::move(name);
        out.position = start;
        ++at_;  // '('
        SkipSpaces();
        if (Peek() == U')') {
            ++at_;
            return true;
        }
        for (;;) {
            Node argument;
            SkipSpaces();
            if (Peek() == kEnd) return Fail(Here(), "expected ')'");
            if (Peek() == U',' || Peek() == U')') {
                argument.kind = NodeKind::Omitted;
                argument.position = Here();
            } else if (!Expression(argument, depth + 1)) {
                return false;
            }
            out.arguments.push_back(std::move(argument));
            SkipSpaces();
            const char32_t c = Peek();
            ++at_;
            if (c == U',') continue;
            if (c == U')') return true;
            --at_;
            return Fail(Here(), c == kEnd ? "expected ')'" : "expected ',' or ')'");
        }
    }

    bool ArrayConstant(Node& out) {
        ++at_;  // '{'
        std::vector<vhost::Value> elements;
        size_t columns = 0;
        size_t inRow = 0;
        for (;;) {
            SkipSpaces();
            vhost::Value element;
            if (!Scalar(element, true)) return false;
            elements.push_back(std::move(element));
            ++inRow;
            SkipSpaces();
            const char32_t c = Peek();
            if (c == U',') {
                ++at_;
                continue;
            }
            if (c != U';' && c != U'}') return Fail(Here(), c == kEnd ? "expected '}'" : "expected ',', ';' or '}'");
            if (columns == 0) columns = inRow;
            if (inRow != columns) return Fail(Here(), "array rows of different lengths");
            inRow = 0;
            ++at_;
            if (c == U'}') break;
        }
        const size_t rows = elements.size() / columns;
        out.value = vhost::Value::Array(static_cast<int32_t>(rows), static_cast<int32_t>(columns), std::move(elements));
        return true;
    }

    bool Text(vhost::Value& out) {
        const size_t start = Here();
        ++at_;  // opening quote
        std::u16string text;
        for (;;) {
            const char32_t c = Peek();
            if (c == kEnd) return Fail(Here(), "expected '\"' to end the text");
            ++at_;
            if (c == U'"') {
                if (Peek() != U'"') break;
                ++at_;
            }
            text.push_back(static_cast<char16_t>(c));
        }
        if (text.size() > kMaxTextCharacters) {
            return Fail(start, "text longer than " + std::to_string(kMaxTextCharacters) + " characters");
        }
        out = vhost::Value::Text(std::move(text));
        return true;
    }

    bool ErrorValue(vhost::Value& out) {
        for (const int32_t code : kErrorCodes) {
            const std::u16string name = vhost::ErrorText(code);
            if (vhost::SameNameIgnoringCase(text_.substr(at_, name.size()), name)) {
                at_ += name.size();
                out = vhost::Value::Error(code);
                return true;
            }
        }
        return Fail(Here(), "unknown error value");
    }

    bool Number(vhost::Value& out) {
        const size_t start = Here();
        std::string literal;
        if (Peek() == U'+' || Peek() == U'-') {
            if (Peek() == U'-') literal.push_back('-');
            const char32_t sign = text_[at_++];
            if (!IsDigit(Peek()) && Peek() != U'.') {
                return Fail(Here(), std::string("expected a number after '") + static_cast<char>(sign) + "'");
            }
        }
        // The decimal exponent of the leading digit, for telling overflow
        // from underflow.
        long magnitude = 0;
        bool nonZero = false;
        size_t digits = 0;
        while (IsDigit(Peek())) {
            const char32_t d = text_[at_++];
            literal.push_back(static_cast<char>(d));
            ++digits;
            if (d != U'0') nonZero = true;
            if (nonZero && magnitude < 100000) ++magnitude;
        }
        if (Peek() == U'.') {
            literal.push_back('.');
            ++at_;
            while (IsDigit(Peek())) {
                const char32_t d = text_[at_++];
                literal.push_back(static_cast<char>(d));
                ++digits;
                if (d != U'0') nonZero = true;
                if (!nonZero && magnitude > -100000) --magnitude;
            }
        }
        if (digits == 0) return Fail(start, "expected a number");
        if (Peek() == U'e' || Peek() == U'E') {
            literal.push_back('e');
            ++at_;
            long exponent = 0;
            bool negative = false;
            if (Peek() == U'+' || Peek() == U'-') {
                negative = Peek() == U'-';
                literal.push_back(static_cast<char>(text_[at_++]));
            }
            if (!IsDigit(Peek())) return Fail(Here(), "expected the digits of the exponent");
            while (IsDigit(Peek())) {
                const char32_t d = text_[at_++];
                literal.push_back(static_cast<char>(d));
                if (exponent < 100000) exponent = exponent * 10 + static_cast<long>(d - U'0');
            }
            magnitude += negative ? -exponent : exponent;
        }
        double value = 0;
        const char* first = literal.data();
        const char* last = first + literal.size();
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            // Too small a number reads as zero, as in a cell; too large a
            // number is no number at all.
            if (magnitude > 0) return Fail(start, "number out of range");
            value = literal[0] == '-' ? -0.0 : 0.0;
        } else if (result.ec != std::errc() || result.ptr != last) {
            return Fail(start, "expected a number");
        }
        out = vhost::Value::Number(value);
        return true;
    }

    const std::u16string& text_;
    bool references_;
    size_t at_ = 0;
    FormulaError error_;
};

template <typename Method>
Parsed Parse(const std::string& utf8, Method method, bool references) {
    Parsed parsed;
    std::u16string text;
    if (!Decode(utf8, text, parsed.error)) return parsed;
    Parser parser(text, references);
    parsed.ok = (parser.*method)(parsed.root);
    if (!parsed.ok) {
        parsed.error = parser.Error();
        parsed.root = Node();
    }
    return parsed;
}

// A1 or A1:B10.
std::string CellText(int32_t row, int32_t column) {
    std::string letters;
    for (int64_t c = static_cast<int64_t>(column) + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(static_cast<int64_t>(row) + 1);
}

std::string ReferenceText(const vhost::Value& reference) {
    if (reference.areas.size() != 1) return "#REF!";
    const vhost::Area& a = reference.areas[0];
    std::string text = CellText(a.firstRow, a.firstColumn);
    if (a.lastRow != a.firstRow || a.lastColumn != a.firstColumn) text += ":" + CellText(a.lastRow, a.lastColumn);
    return text;
}

}  // namespace

Parsed ParseFormula(const std::string& utf8, bool references) { return Parse(utf8, &Parser::Formula, references); }

Parsed ParseArgument(const std::string& utf8, bool references) {
    return Parse(utf8, &Parser::Argument, references);
}

bool CellName(const std::u16string& name, vhost::Area& cell) {
    size_t i = 0;
    int64_t column = 0;
    while (i < name.size() && i < 4 && IsLetter(name[i])) {
        column = column * 26 + (Upper(name[i]) - U'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || i == name.size() || name[i] == u'0') return false;
    int64_t row = 0;
    for (; i < name.size(); ++i) {
        if (!IsDigit(name[i]) || row > 1048576) return false;
        row = row * 10 + (name[i] - u'0');
    }
    if (column > 16384 || row < 1 || row > 1048576) return false;
    cell.firstRow = cell.lastRow = static_cast<int32_t>(row - 1);
    cell.firstColumn = cell.lastColumn = static_cast<int32_t>(column - 1);
    return true;
}

bool IsFunctionName(const std::string& utf8) {
    if (utf8.empty() || !IsNameStart(static_cast<unsigned char>(utf8[0]))) return false;
    for (const char c : utf8) {
        if (!IsNameCharacter(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string FormulaText(const Node& node) {
    switch (node.kind) {
        case NodeKind::Omitted:
            return {};
        case NodeKind::Constant:
            return ConstantText(node.value);
        case NodeKind::Call: {
            std::string out(node.name.begin(), node.name.end());
            out.push_back('(');
            for (size_t i = 0; i < node.arguments.size(); ++i) {
                if (i > 0) out.push_back(',');
                out += FormulaText(node.arguments[i]);
            }
            out.push_back(')');
            return out;
        }
        case NodeKind::Reference:
            return ReferenceText(node.value);
    }
    return {};
}

}  // namespace voltaryx
