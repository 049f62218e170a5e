#include "sheet.h"

#include <mutex>
#include <new>

namespace vhost {

bool OnSheet(const Area& a) {
    return a.firstRow >= 0 && a.firstColumn >= 0 && a.firstRow <= a.lastRow && a.firstColumn <= a.lastColumn &&
           a.lastRow < kSheetRows && a.lastColumn < kSheetColumns;
}

size_t Sheet::KeyHash::operator()(uint64_t key) const {
    // Rows and columns are small and regular: mix them before the buckets.
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
    return static_cast<size_t>(key);
}

Value Sheet::Cell::ToValue() const {
    switch (kind) {
        case Kind::Number:
            return Value::Number(number);
        case Kind::Text:
            return Value::Text(text);
        case Kind::Boolean:
            return Value::Boolean(boolean);
        case Kind::Error:
            return Value::Error(error);
        default:
            return Value::Empty();
    }
}

bool Sheet::Set(int32_t row, int32_t column, const Value& value, bool calculated) {
    if (!OnSheet(Area{row, row, column, column})) return false;
    Cell cell;
    cell.kind = value.kind;
    switch (value.kind) {
        case Kind::Number:
            cell.number = value.number;
            break;
        case Kind::Boolean:
            cell.boolean = value.boolean;
            break;
        case Kind::Error:
            cell.error = value.error;
            break;
        case Kind::Empty:
            break;
        case Kind::Text:
            break;
        default:
            return false;
    }
    const uint64_t key = Key(row, column);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    try {
        if (value.kind == Kind::Text) cell.text = value.text;
        if (calculated) {
            uncalculated_.erase(key);
        } else {
            uncalculated_.insert(key);
        }
        cells_.insert_or_assign(key, std::move(cell));
    } catch (const std::bad_alloc&) {
        uncalculated_.erase(key);
        cells_.erase(key);
        return false;
    }
    return true;
}

void Sheet::CalculateAll() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    uncalculated_.clear();
}

bool Sheet::Reader::AnyUncalculatedIn(const Area& a) const {
    for (const uint64_t key : sheet_.uncalculated_) {
        const auto r = static_cast<int32_t>(key >> 32);
        const auto c = static_cast<int32_t>(key & 0xFFFFFFFFu);
        if (r >= a.firstRow && r <= a.lastRow && c >= a.firstColumn && c <= a.lastColumn) return true;
    }
    return false;
}

Value Sheet::Reader::At(int32_t row, int32_t column) const {
    const auto found = sheet_.cells_.find(Key(row, column));
    return found == sheet_.cells_.end() ? Value::Empty() : found->second.ToValue();
}

}  // namespace vhost
