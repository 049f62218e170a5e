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

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsNameStart(char32_t c) { return IsLetter(c) || c == U'_'; }
bool IsNameCharacter(char32_t c) { return IsNameStart(c) || IsDigit(c) || c == U'.'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// The UTF-16 units of the character at `at`: two for a surrogate pair.
size_t CharacterUnits(const std::u16string& text, size_t at) {
    const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
                      text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

// A UTF-16 unit's code as messages write it: U+XXXX.
std::string CodeText(char16_t c) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    return out;
}

// A character as a message quotes it: itself when printable, else U+XXXX.
std::string CharacterText(const std::u16string& character) {
    const char16_t c = character[0];
    if (character.size() == 1 && (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))) return CodeText(c);
    return "'" + vhost::Utf16ToUtf8(character) + "'";
}

// What a character typed in a Chinese input method's full-width mode is
// meant to be: the full-width forms U+FF01 to U+FF5E of ASCII's printable
// characters, the ideographic space and the curly double quotes. For a
// message such as "found a full-width comma '，' (U+FF0C): type ','
// instead"; empty for any other character.
std::string FullWidthNote(const std::u16string& text, size_t at) {
    if (at >= text.size()) return {};
    const char16_t c = text[at];
    char meant = 0;
    if (c >= 0xFF01 && c <= 0xFF5E) {
        meant = static_cast<char>(c - 0xFEE0);
    } else if (c == 0x3000) {
        meant = ' ';
    } else if (c == 0x201C || c == 0x201D) {
        meant = '"';
    } else {
        return {};
    }
    std::string what;
    switch (meant) {
        case ',': what = "full-width comma"; break;
        case '(': what = "full-width opening parenthesis"; break;
        case ')': what = "full-width closing parenthesis"; break;
        case ';': what = "full-width semicolon"; break;
        case ' ': what = "full-width space"; break;
        case '"': what = c == 0xFF02 ? "full-width quotation mark" : "curly quotation mark"; break;
        default: what = "full-width character"; break;
    }
    return "found a " + what + " '" + vhost::Utf16ToUtf8(std::u16string(1, c)) + "' (" + CodeText(c) + "): type '" +
           std::string(1, meant) + "' instead";
}

std::string TooLongText() { return "formula longer than " + std::to_string(kMaxFormulaCharacters) + " characters"; }

// The formula as UTF-16 through the host's codec, no longer than a formula
// may be. The codec reads malformed UTF-8 (stray or missing continuation
// bytes, overlong forms, surrogates, values past U+10FFFF) as U+FFFD or as
// another character; either way the character's own UTF-8 form differs from
// the bytes it was read from.
bool Decode(std::string_view utf8, std::u16string& out, FormulaError& error) {
    // Plain ASCII, as most formulas are, is its own UTF-16.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (utf8.size() > kMaxFormulaCharacters) {
            error = {kMaxFormulaCharacters + 1, TooLongText()};
            return false;
        }
        out.assign(utf8.begin(), utf8.end());
        return true;
    }
    out = vhost::Utf8ToUtf16(std::string(utf8));
    size_t byte = 0;
    for (size_t at = 0; at < out.size();) {
        const size_t units = CharacterUnits(out, at);
        if (at + units > kMaxFormulaCharacters) {
            error = {at + 1, TooLongText()};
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

// An empty value in storage that may hold another: its buffers are kept.
void ClearValue(vhost::Value& value) {
    value.kind = vhost::Kind::Empty;
    value.number = 0;
    value.boolean = false;
    value.error = 0;
    value.text.clear();
    value.rows = value.columns = 0;
    value.elements.clear();
    value.areas.clear();
    value.sheet = {};
}

// A node read afresh into storage that may hold an earlier formula's node:
// what it held is dropped, its buffers are kept for reuse. The caller sets
// `arguments`.
void StartNode(Node& node, NodeKind kind, size_t position) {
    node.kind = kind;
    node.name.clear();
    node.operators.clear();
    ClearValue(node.value);
    node.position = position;
}

// The number literal at `at`, [-]digits[.digits][(e|E)[+|-]digits] with a
// digit before or after the point, read in one pass: its end, and its value
// when that is one correctly rounded operation away: its digits (at most
// 19) make an integer of at most 2^53, exact in a double, times or divided by a power
// of ten up to 1e22, which is exact too. `exact` is false for any other
// literal, which from_chars reads; `end` is `at` when there is no literal.
struct PlainNumber {
    size_t end = 0;
    bool exact = false;
    double value = 0;
};

// More digits than this may not fit in 64 bits.
constexpr int kDigitsThatFit = 19;

// The decimal digits from `p` on, appended to `digits`: where they end and
// how many digits there are in all. The integer is right while there are
// at most kDigitsThatFit in all.
struct DigitRun {
    const char* end;
    uint64_t digits;
    int count;
};

DigitRun ReadDigits(const char* p, const char* end, uint64_t digits, int count) {
    const char* const first = p;
    for (; p < end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) break;
        digits = digits * 10 + d;
    }
    return DigitRun{p, digits, count + static_cast<int>(p - first)};
}

PlainNumber ReadPlainNumber(std::string_view text, size_t at) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kLastPower = 22;
    constexpr uint64_t kExactIntegers = uint64_t{1} << 53;
    constexpr int kLargestExponent = 100000;
    PlainNumber number;
    number.end = at;
    const char* p = text.data() + at;
    const char* const end = text.data() + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    DigitRun run = ReadDigits(p, end, 0, 0);
    int exponent = 0;  // of the last digit
    p = run.end;
    if (p < end && *p == '.') {
        const int whole = run.count;
        run = ReadDigits(p + 1, end, run.digits, whole);
        exponent = whole - run.count;
        p = run.end;
    }
    if (run.count == 0) return number;
    const uint64_t digits = run.digits;
    const bool wrapped = run.count > kDigitsThatFit;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-')) ++q;
        const char* const digitsStart = q;
        int stated = 0;
        for (; q < end && IsDigit(static_cast<unsigned char>(*q)); ++q) {
            if (stated < kLargestExponent) stated = stated * 10 + (*q - '0');
        }
        if (q == digitsStart) return number;
        exponent += negativeExponent ? -stated : stated;
        p = q;
    }
    number.end = static_cast<size_t>(p - text.data());
    number.exact = !wrapped && digits <= kExactIntegers && exponent >= -kLastPower && exponent <= kLastPower;
    if (number.exact) {
        const double x = static_cast<double>(digits);
        const double magnitude = exponent < 0 ? x / kPowers[-exponent] : x * kPowers[exponent];
        number.value = negative ? -magnitude : magnitude;
    }
    return number;
}

// Reads a call whose arguments are plain numbers straight from its bytes:
// `name(begin, end)` with the name's byte range, then `number(position,
// value)` for each argument in turn (positions 1-based). False for any
// other text, spaces included, and for a literal from_chars does not take;
// the parser reads those.
template <class OnName, class OnNumber>
bool ScanPlainCall(std::string_view text, OnName&& name, OnNumber&& number) {
    if (text.size() > kMaxFormulaCharacters) return false;
    size_t i = !text.empty() && text[0] == '=' ? 1 : 0;
    const size_t nameStart = i;
    if (i == text.size() || !IsNameStart(static_cast<unsigned char>(text[i]))) return false;
    while (i < text.size() && IsNameCharacter(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size() || text[i] != '(') return false;
    name(nameStart, i);
    ++i;
    if (i < text.size() && text[i] == ')') return i + 1 == text.size();
    for (;;) {
        const size_t start = i;
        const PlainNumber read = ReadPlainNumber(text, start);
        if (read.end == start) return false;
        double value = read.value;
        if (!read.exact) {
            const char* const last = text.data() + read.end;
            const auto done = std::from_chars(text.data() + start, last, value, std::chars_format::general);
            if (done.ec != std::errc() || done.ptr != last) return false;
        }
        number(start + 1, value);
        i = read.end;
        if (i == text.size()) return false;
        if (text[i++] == ',') continue;
        return text[i - 1] == ')' && i == text.size();
    }
}

// The plain call into a tree, as the parser reads it.
bool ReadPlainCall(std::string_view text, Node& root) {
    size_t count = 0;
    const bool ok = ScanPlainCall(
        text,
        [&](size_t begin, size_t end) {
            StartNode(root, NodeKind::Call, begin + 1);
            root.name.assign(text.begin() + static_cast<std::ptrdiff_t>(begin),
                             text.begin() + static_cast<std::ptrdiff_t>(end));
        },
        [&](size_t position, double value) {
            if (count == root.arguments.size()) root.arguments.emplace_back();
            Node& argument = root.arguments[count++];
            StartNode(argument, NodeKind::Constant, position);
            argument.arguments.clear();
            argument.value.kind = vhost::Kind::Number;
            argument.value.number = value;
        });
    if (ok) root.arguments.resize(count);
    return ok;
}

class Parser {
public:
    Parser(const std::u16string& text, bool references) : text_(text), references_(references) {}

    bool Formula(Node& root) {
        SkipSpaces();
        if (Peek() == kEnd) return Fail(1, "empty formula");
        if (Peek() == U'=') ++at_;
        if (!Expression(root)) return false;
        SkipSpaces();
        if (Peek() != kEnd) return FailHere("expected the end of the formula");
        return true;
    }

    bool Argument(Node& root) {
        SkipSpaces();
        if (Peek() == kEnd) {
            Start(root, NodeKind::Omitted);
            root.arguments.clear();
            return true;
        }
        // An argument stands inside the call of the function form.
        calls_ = nesting_ = 1;
        if (!Expression(root)) return false;
        SkipSpaces();
        if (Peek() != kEnd) return FailHere("expected the end of the argument");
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
    // A failure at the reading position, where `expected` was expected; a
    // full-width character there is named with the one it stands for.
    bool FailHere(const std::string& expected) {
        const std::string note = FullWidthNote(text_, at_);
        return Fail(Here(), note.empty() ? expected : expected + " but " + note);
    }

    // A node read afresh into storage that may hold an earlier formula's
    // node: what it held is dropped, its buffers are kept for reuse. The
    // caller sets `arguments`.
    void Start(Node& node, NodeKind kind) { StartNode(node, kind, Here()); }

    // The precedence levels of the binary operators, from the lowest.
    enum Level { kComparison, kConcatenation, kAddition, kMultiplication, kPower };

    // The binary operator at the reading position, if there is one: the
    // operator, how many characters it takes and its level.
    bool BinaryOperator(Operator& op, size_t& length, int& level) const {
        const char32_t c = Peek();
        const char32_t next = at_ + 1 < text_.size() ? text_[at_ + 1] : kEnd;
        length = 1;
        switch (c) {
            case U'=':
                op = Operator::Equal;
                level = kComparison;
                return true;
            case U'<':
                op = next == U'>' ? Operator::NotEqual : next == U'=' ? Operator::LessOrEqual : Operator::Less;
                length = op == Operator::Less ? 1 : 2;
                level = kComparison;
                return true;
            case U'>':
                op = next == U'=' ? Operator::GreaterOrEqual : Operator::Greater;
                length = op == Operator::Greater ? 1 : 2;
                level = kComparison;
                return true;
            case U'&':
                op = Operator::Concatenate;
                level = kConcatenation;
                return true;
            case U'+':
            case U'-':
                op = c == U'+' ? Operator::Add : Operator::Subtract;
                level = kAddition;
                return true;
            case U'*':
            case U'/':
                op = c == U'*' ? Operator::Multiply : Operator::Divide;
                level = kMultiplication;
                return true;
            case U'^':
                op = Operator::Power;
                level = kPower;
                return true;
            default:
                return false;
        }
    }

    bool Expression(Node& out) { return Binary(out, kComparison); }

    // A unary expression and the binary operators after it of `lowest`
    // level or higher. The operators of one level in a row, left to right,
    // make one node, whatever their number; an operand of a higher level's
    // operators is read one level deeper, so the reader goes at most as
    // many levels deep as there are levels.
    bool Binary(Node& out, int lowest) {
        if (!UnaryExpression(out)) return false;
        int chain = -1;  // the level of the node `out` became here, if any
        for (;;) {
            SkipSpaces();
            Operator op = Operator::Add;
            size_t length = 0;
            int level = 0;
            if (!BinaryOperator(op, length, level) || level < lowest) return true;
            if (level != chain) {
                // What was read so far is the first operand of this level.
                Node first = std::move(out);
                StartNode(out, NodeKind::Operation, first.position);
                out.arguments.clear();
                out.arguments.push_back(std::move(first));
                chain = level;
            }
            at_ += length;
            out.operators.push_back(op);
            out.arguments.emplace_back();
            if (!Binary(out.arguments.back(), level + 1)) return false;
        }
    }

    // Signs, an operand, percent signs. Plus signs change nothing and are
    // dropped; a minus sign just before a number is the number's own sign,
    // as in a constant, and the others are negations, which come before the
    // percents.
    bool UnaryExpression(Node& out) {
        SkipSpaces();
        const size_t start = Here();
        size_t negations = 0;
        size_t lastMinus = 0;
        for (;;) {
            const char32_t c = Peek();
            if (c == U'-') {
                ++negations;
                lastMinus = Here();
            } else if (c != U'+') {
                break;
            }
            ++at_;
            SkipSpaces();
        }
        bool signed_ = false;
        if (!Operand(out, negations > 0 ? lastMinus : 0, signed_)) return false;
        if (signed_) --negations;
        SkipSpaces();
        size_t percents = 0;
        for (; Peek() == U'%'; SkipSpaces()) {
            ++at_;
            ++percents;
        }
        if (negations == 0 && percents == 0) return true;
        Node operand = std::move(out);
        StartNode(out, NodeKind::Unary, start);
        out.operators.assign(negations, Operator::Negate);
        out.operators.insert(out.operators.end(), percents, Operator::Percent);
        out.arguments.clear();
        out.arguments.push_back(std::move(operand));
        return true;
    }

    // A constant, reference, call or parenthesised expression. With
    // `minus` (the position of a minus sign before it), a number takes the
    // sign and `signed_` is set.
    bool Operand(Node& out, size_t minus, bool& signed_) {
        Start(out, NodeKind::Constant);
        const char32_t c = Peek();
        if (IsNameStart(c)) {
            const size_t start = Here();
            Name(name_);
            SkipSpaces();
            if (Peek() == U'(') return Call(out, start);
            out.arguments.clear();
            if (Boolean(name_, out.value)) return true;
            vhost::Area cell;
            if (CellName(name_, cell)) return Reference(out, cell, start, name_);
            return FailHere("expected '(' after '" + NarrowName(name_) + "'");
        }
        out.arguments.clear();
        if (c == U'(') return Group(out);
        if (c == U'{') return ArrayConstant(out);
        if (minus != 0 && (IsDigit(c) || c == U'.')) {
            signed_ = true;
            out.position = minus;
            return Number(out.value, true, minus);
        }
        if (c == kEnd || c == U',' || c == U')') return Fail(Here(), "expected a value");
        return Scalar(out.value, false);
    }

    // Whether one more level of parentheses or calls may be opened.
    bool Deeper(size_t position) {
        if (nesting_ < kMaxNesting) return true;
        return Fail(position, "more than " + std::to_string(kMaxNesting) + " nested parentheses and calls");
    }

    bool Group(Node& out) {
        if (!Deeper(Here())) return false;
        out.kind = NodeKind::Group;
        ++at_;  // '('
        ++nesting_;
        out.arguments.resize(1);
        if (!Expression(out.arguments[0])) return false;
        SkipSpaces();
        if (Peek() != U')') return FailHere("expected ')'");
        ++at_;
        --nesting_;
        return true;
    }

    // A number, text or error constant; TRUE and FALSE only inside arrays,
    // where no call can stand.
    bool Scalar(vhost::Value& out, bool insideArray) {
        const char32_t c = Peek();
        if (c == U'"') return Text(out);
        if (c == U'#') return ErrorValue(out);
        if (IsDigit(c) || c == U'.') return Number(out, false, Here());
        if (c == U'+' || c == U'-') {
            // A signed number in an array constant.
            const size_t start = Here();
            ++at_;
            if (!IsDigit(Peek()) && Peek() != U'.') {
                return Fail(Here(), std::string("expected a number after '") + static_cast<char>(c) + "'");
            }
            return Number(out, c == U'-', start);
        }
        if (insideArray && IsNameStart(c)) {
            const size_t start = Here();
            Name(name_);
            if (Boolean(name_, out)) return true;
            return Fail(start, "expected a number, text, boolean or error value in the array");
        }
        if (insideArray && (c == kEnd || c == U',' || c == U';' || c == U'}' || c == U'{')) {
            return Fail(Here(), "expected a number, text, boolean or error value in the array");
        }
        if (c == kEnd) return Fail(Here(), "expected a value");
        const std::string note = FullWidthNote(text_, at_);
        if (!note.empty()) return Fail(Here(), note);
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
            if (!IsNameStart(Peek()) || !CellName(Name(name_), corner)) {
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

    const std::u16string& Name(std::u16string& name) {
        const size_t start = at_;
        while (IsNameCharacter(Peek())) ++at_;
        name.assign(text_, start, at_ - start);
        return name;
    }

    static std::string NarrowName(const std::u16string& name) { return std::string(name.begin(), name.end()); }

    // `out` is empty, as Start leaves a value and as a new array element is.
    static bool Boolean(const std::u16string& name, vhost::Value& out) {
        const bool isTrue = vhost::SameNameIgnoringCase(name, u"TRUE");
        if (!isTrue && !vhost::SameNameIgnoringCase(name, u"FALSE")) return false;
        out.kind = vhost::Kind::Boolean;
        out.boolean = isTrue;
        return true;
    }

    // The call of the name just read; the argument nodes already in `out`
    // are read over, and those left over dropped.
    bool Call(Node& out, size_t start) {
        if (calls_ >= kMaxNestedCalls) {
            return Fail(start, "more than " + std::to_string(kMaxNestedCalls) + " nested calls");
        }
        if (!Deeper(start)) return false;
        ++calls_;
        ++nesting_;
        out.kind = NodeKind::Call;
        out.name = name_;
        out.position = start;
        ++at_;  // '('
        SkipSpaces();
        size_t count = 0;
        const bool ok = Peek() == U')' ? (++at_, true) : Arguments(out.arguments, count);
        out.arguments.resize(count);
        --calls_;
        --nesting_;
        return ok;
    }

    bool Arguments(std::vector<Node>& arguments, size_t& count) {
        for (;;) {
            if (count == arguments.size()) arguments.emplace_back();
            Node& argument = arguments[count++];
            SkipSpaces();
            if (Peek() == kEnd) return Fail(Here(), "expected ')'");
            if (Peek() == U',' || Peek() == U')') {
                Start(argument, NodeKind::Omitted);
                argument.arguments.clear();
            } else if (!Expression(argument)) {
                return false;
            }
            SkipSpaces();
            const char32_t c = Peek();
            ++at_;
            if (c == U',') continue;
            if (c == U')') return true;
            --at_;
            return c == kEnd ? Fail(Here(), "expected ')'") : FailHere("expected ',' or ')'");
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
            if (c != U';' && c != U'}') return c == kEnd ? Fail(Here(), "expected '}'") : FailHere("expected ',', ';' or '}'");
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
        out.kind = vhost::Kind::Text;
        out.text = std::move(text);
        return true;
    }

    bool ErrorValue(vhost::Value& out) {
        for (const ErrorName& e : kErrorNames) {
            const std::u16string_view name = e.text;
            if (vhost::SameNameIgnoringCase(std::u16string_view(text_).substr(at_, name.size()), name)) {
                at_ += name.size();
                out.kind = vhost::Kind::Error;
                out.error = e.code;
                return true;
            }
        }
        return Fail(Here(), "unknown error value");
    }

    // The digits of a number at the reading position, negative when its
    // sign, at `start`, was a minus.
    bool Number(vhost::Value& out, bool negative, size_t start) {
        std::string& literal = literal_;
        literal.clear();
        if (negative) literal.push_back('-');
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
        out.kind = vhost::Kind::Number;
        out.number = value;
        return true;
    }

    const std::u16string& text_;
    bool references_;
    size_t at_ = 0;
    FormulaError error_;
    std::u16string name_;    // the name last read
    std::string literal_;    // the number being read, for from_chars
    int calls_ = 0;          // calls open around the reading position
    int nesting_ = 0;        // calls and parentheses open around it
};

template <typename Method>
void Parse(std::string_view utf8, Method method, bool references, Parsed& parsed) {
    parsed.error = FormulaError();
    parsed.ok = method == &Parser::Formula && ReadPlainCall(utf8, parsed.root);
    if (parsed.ok) return;
    std::u16string text;
    if (Decode(utf8, text, parsed.error)) {
        Parser parser(text, references);
        parsed.ok = (parser.*method)(parsed.root);
        if (!parsed.ok) parsed.error = parser.Error();
    }
    if (!parsed.ok) parsed.root = Node();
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

Parsed ParseFormula(const std::string& utf8, bool references) {
    Parsed parsed;
    Parse(utf8, &Parser::Formula, references, parsed);
    return parsed;
}

void ParseFormula(std::string_view utf8, bool references, Parsed& parsed) {
    Parse(utf8, &Parser::Formula, references, parsed);
}

Parsed ParseArgument(const std::string& utf8, bool references) {
    Parsed parsed;
    Parse(utf8, &Parser::Argument, references, parsed);
    return parsed;
}

bool ReadPlainCall(std::string_view text, PlainCall& call) {
    size_t count = 0;
    const bool ok = ScanPlainCall(
        text, [&](size_t begin, size_t end) { call.name = text.substr(begin, end - begin); },
        [&](size_t, double value) {
            if (count == call.arguments.size()) call.arguments.emplace_back(vhost::Value::Number(value));
            call.arguments[count++].number = value;
        });
    if (ok) call.arguments.resize(count);
    return ok;
}

bool CellName(const std::u16string& name, vhost::Area& cell) {
    size_t i = 0;
    int64_t column = 0;
    while (i < name.size() && i < 4 && IsLetter(name[i])) {
        column = column * 26 + (vhost::UpperAscii(name[i]) - u'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || i == name.size() || name[i] == u'0') return false;
    int64_t row = 0;
    for (; i < name.size(); ++i) {
        if (!IsDigit(name[i]) || row > vhost::kSheetRows) return false;
        row = row * 10 + (name[i] - u'0');
    }
    if (column > vhost::kSheetColumns || row < 1 || row > vhost::kSheetRows) return false;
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
        case NodeKind::Operation: {
            std::string out;
            for (size_t i = 0; i < node.arguments.size(); ++i) {
                if (i > 0) out += OperatorText(node.operators[i - 1]);
                out += FormulaText(node.arguments[i]);
            }
            return out;
        }
        case NodeKind::Unary: {
            std::string out;
            for (const Operator op : node.operators) {
                if (op == Operator::Negate) out.push_back('-');
            }
            out += FormulaText(node.arguments[0]);
            for (const Operator op : node.operators) {
                if (op == Operator::Percent) out.push_back('%');
            }
            return out;
        }
        case NodeKind::Group:
            return "(" + FormulaText(node.arguments[0]) + ")";
    }
    return {};
}

const char* OperatorText(Operator op) {
    switch (op) {
        case Operator::Add: return "+";
        case Operator::Subtract: return "-";
        case Operator::Multiply: return "*";
        case Operator::Divide: return "/";
        case Operator::Power: return "^";
        case Operator::Concatenate: return "&";
        case Operator::Equal: return "=";
        case Operator::NotEqual: return "<>";
        case Operator::Less: return "<";
        case Operator::Greater: return ">";
        case Operator::LessOrEqual: return "<=";
        case Operator::GreaterOrEqual: return ">=";
        case Operator::Negate: return "-";
        case Operator::Percent: return "%";
    }
    return "";
}

}  // namespace voltaryx
