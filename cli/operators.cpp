#include "operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "conversions.h"
#include "display.h"
#include "elementary/elementary.h"
#include "host.h"

namespace voltaryx {

namespace {

using vhost::Kind;
using vhost::Value;

// The UTF-16 characters all texts of one result may hold together: the
// host's memory budget for one thread.
constexpr size_t kMaxResultTextUnits = vhost::kDefaultMemoryBudget / sizeof(char16_t);

// An arithmetic result as a cell holds it: a result too large for a double
// is #NUM!; one below the smallest normal double (2.2251E-308), negative
// zero among them, is 0, as Excel keeps no smaller numbers.
Value Checked(double x) {
    if (!std::isfinite(x)) return Value::Error(xlerrNum);
    if (std::fabs(x) < std::numeric_limits<double>::min()) x = 0;
    return Value::Number(x);
}

// The text an operand stands for in a concatenation.
bool TextOf(const Value& v, std::u16string& text, int32_t& error) {
    switch (v.kind) {
        case Kind::Number: {
            const std::string shown = CellNumberText(v.number);
            text.assign(shown.begin(), shown.end());  // digits, signs, point, E: ASCII
            return true;
        }
        case Kind::Boolean:
            text = v.boolean ? u"TRUE" : u"FALSE";
            return true;
        case Kind::Empty:
        case Kind::Missing:
            text.clear();
            return true;
        case Kind::Text:
            text = v.text;
            return true;
        case Kind::Error:
            error = v.error;
            return false;
        case Kind::Array:
        case Kind::Reference:
            break;
    }
    error = xlerrValue;
    return false;
}

Value Power(double x, double y) {
    if (x == 0 && y == 0) return Value::Error(xlerrNum);
    if (x == 0 && y < 0) return Value::Error(xlerrDiv0);
    // A negative number has no real power of a fraction.
    if (x < 0 && std::floor(y) != y) return Value::Error(xlerrNum);
    // The add-in's own correctly rounded power: the same bits on every target.
    return Checked(elementary::Pow(x, y));
}

Value Arithmetic(Operator op, const Value& a, const Value& b) {
    double x = 0, y = 0;
    int32_t error = 0;
    if (!vhost::NumberArgument(a, x, error) || !vhost::NumberArgument(b, y, error)) return Value::Error(error);
    switch (op) {
        case Operator::Add:
            return Checked(x + y);
        case Operator::Subtract:
            return Checked(x - y);
        case Operator::Multiply:
            return Checked(x * y);
        case Operator::Divide:
            if (y == 0) return Value::Error(xlerrDiv0);
            return Checked(x / y);
        default:
            return Power(x, y);
    }
}

// What a value compares as: an empty cell is the other operand's kind of
// nothing (0, "" or FALSE); across kinds numbers come before texts and
// texts before booleans.
int KindRank(Kind kind) {
    switch (kind) {
        case Kind::Number:
            return 0;
        case Kind::Text:
            return 1;
        default:
            return 2;
    }
}

bool IsEmpty(const Value& v) { return v.kind == Kind::Empty || v.kind == Kind::Missing; }

char16_t Folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// -1, 0 or 1 as a is less than, equal to or greater than b.
int Compare(const Value& a, const Value& b) {
    if (IsEmpty(a) && IsEmpty(b)) return 0;
    const Kind kindA = IsEmpty(a) ? b.kind : a.kind;
    const Kind kindB = IsEmpty(b) ? a.kind : b.kind;
    if (KindRank(kindA) != KindRank(kindB)) return KindRank(kindA) < KindRank(kindB) ? -1 : 1;
    switch (kindA) {
        case Kind::Number: {
            const double x = IsEmpty(a) ? 0 : a.number;
            const double y = IsEmpty(b) ? 0 : b.number;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Kind::Text: {
            // Character by character, ignoring the case of ASCII letters.
            static const std::u16string kNone;
            const std::u16string& x = IsEmpty(a) ? kNone : a.text;
            const std::u16string& y = IsEmpty(b) ? kNone : b.text;
            const size_t n = std::min(x.size(), y.size());
            for (size_t i = 0; i < n; ++i) {
                const char16_t p = Folded(x[i]);
                const char16_t q = Folded(y[i]);
                if (p != q) return p < q ? -1 : 1;
            }
            return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
        }
        default: {
            const bool x = !IsEmpty(a) && a.boolean;
            const bool y = !IsEmpty(b) && b.boolean;
            return x == y ? 0 : (x ? 1 : -1);
        }
    }
}

Value Comparison(Operator op, const Value& a, const Value& b) {
    for (const Value* v : {&a, &b}) {
        if (v->kind == Kind::Error) return Value::Error(v->error);
        if (v->kind == Kind::Array || v->kind == Kind::Reference) return Value::Error(xlerrValue);
    }
    const int order = Compare(a, b);
    switch (op) {
        case Operator::Equal:
            return Value::Boolean(order == 0);
        case Operator::NotEqual:
            return Value::Boolean(order != 0);
        case Operator::Less:
            return Value::Boolean(order < 0);
        case Operator::Greater:
            return Value::Boolean(order > 0);
        case Operator::LessOrEqual:
            return Value::Boolean(order <= 0);
        default:
            return Value::Boolean(order >= 0);
    }
}

// The operator on two single values; `textUnits` counts the characters of
// the texts made so far in this result.
Value Single(Operator op, const Value& a, const Value& b, size_t& textUnits) {
    switch (op) {
        case Operator::Add:
        case Operator::Subtract:
        case Operator::Multiply:
        case Operator::Divide:
        case Operator::Power:
            return Arithmetic(op, a, b);
        case Operator::Concatenate: {
            std::u16string x, y;
            int32_t error = 0;
            if (!TextOf(a, x, error) || !TextOf(b, y, error)) return Value::Error(error);
            if (x.size() + y.size() > vhost::kMaxCellTextCharacters) return Value::Error(xlerrValue);
            textUnits += x.size() + y.size();
            if (textUnits > kMaxResultTextUnits) throw std::bad_alloc();
            return Value::Text(x + y);
        }
        default:
            return Comparison(op, a, b);
    }
}

// The rows and columns of an operand, a single value being one of each;
// false for an array whose counts do not match its elements.
bool ShapeOf(const Value& v, size_t& rows, size_t& columns) {
    if (v.kind != Kind::Array) {
        rows = columns = 1;
        return true;
    }
    if (v.rows <= 0 || v.columns <= 0) return false;
    rows = static_cast<size_t>(v.rows);
    columns = static_cast<size_t>(v.columns);
    return v.elements.size() == rows * columns;
}

// The element of an operand at (row, column) of the result: a single value
// everywhere, a row or column repeated along its single dimension; null
// where the operand has no such element.
const Value* ElementAt(const Value& v, size_t rows, size_t columns, size_t row, size_t column) {
    if (v.kind != Kind::Array) return &v;
    if (rows == 1) row = 0;
    if (columns == 1) column = 0;
    if (row >= rows || column >= columns) return nullptr;
    return &v.elements[row * columns + column];
}

}  // namespace

Value ApplyBinary(Operator op, const Value& left, const Value& right) {
    size_t textUnits = 0;
    if (left.kind != Kind::Array && right.kind != Kind::Array) return Single(op, left, right, textUnits);
    size_t rowsA = 0, columnsA = 0, rowsB = 0, columnsB = 0;
    if (!ShapeOf(left, rowsA, columnsA) || !ShapeOf(right, rowsB, columnsB)) return Value::Error(xlerrValue);
    const size_t rows = std::max(rowsA, rowsB);
    const size_t columns = std::max(columnsA, columnsB);
    if (rows * columns > vhost::kMaxHeldCells) return Value::Error(xlerrValue);
    std::vector<Value> elements;
    elements.reserve(rows * columns);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < columns; ++c) {
            const Value* a = ElementAt(left, rowsA, columnsA, r, c);
            const Value* b = ElementAt(right, rowsB, columnsB, r, c);
            if (a == nullptr || b == nullptr) {
                elements.push_back(Value::Error(xlerrNA));
            } else {
                elements.push_back(Single(op, *a, *b, textUnits));
            }
        }
    }
    return Value::Array(static_cast<int32_t>(rows), static_cast<int32_t>(columns), std::move(elements));
}

Value ApplyUnary(Operator op, const Value& operand) {
    const auto single = [op](const Value& v) {
        double x = 0;
        int32_t error = 0;
        if (!vhost::NumberArgument(v, x, error)) return Value::Error(error);
        return Checked(op == Operator::Negate ? -x : x / 100);
    };
    if (operand.kind != Kind::Array) return single(operand);
    size_t rows = 0, columns = 0;
    if (!ShapeOf(operand, rows, columns)) return Value::Error(xlerrValue);
    std::vector<Value> elements;
    elements.reserve(operand.elements.size());
    for (const Value& e : operand.elements) elements.push_back(single(e));
    return Value::Array(operand.rows, operand.columns, std::move(elements));
}

}  // namespace voltaryx
