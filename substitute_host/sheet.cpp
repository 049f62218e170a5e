/*
 * Stores a sheet sparsely: each column holds chunks of rows, made when Set first writes into them,
 * and a cell is a small fixed record whose text lives in a shared table of reusable slots. Set and
 * CalculateAll change all this under the exclusive lock, while Find and View take no lock
 * themselves and leave that to their caller. Reader goes through Find and View to turn a cell into
 * a value. A separate set of keys remembers which cells still await calculation.
 */
#include "sheet.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace vhost {

namespace {

// Adding one keeps 0 free to mean an empty cell, so a zeroed chunk is a chunk of empty cells. View
// subtracts it again.
uint8_t StoredKind(Kind kind) { return static_cast<uint8_t>(1 + static_cast<int>(kind)); }

}  // namespace

// Bounds are inclusive, so a single cell has equal first and last. Set relies on this check before
// it uses row and column as indexes.
bool OnSheet(const Area& a) {
    return a.firstRow >= 0 && a.firstColumn >= 0 && a.firstRow <= a.lastRow && a.firstColumn <= a.lastColumn &&
           a.lastRow < kSheetRows && a.lastColumn < kSheetColumns;
}

Value ScalarView::ToValue() const {
    switch (kind) {
        case Kind::Number:
            return Value::Number(number);
        case Kind::Text:
            return Value::Text(*text);
        case Kind::Boolean:
            return Value::Boolean(boolean);
        case Kind::Error:
            return Value::Error(error);
        default:
            return Value::Empty();
    }
}

Sheet::Sheet() = default;
Sheet::~Sheet() = default;

// The cell must not be empty, as kind 0 has no Kind to go back to. The payload is a truth value,
// an error code or a text slot depending on the kind. A text is only pointed to, and a later Set
// may overwrite it.
ScalarView Sheet::View(const Cell& cell) const {
    ScalarView view;
    view.kind = static_cast<Kind>(cell.kind - 1);
    view.number = cell.number;
    view.boolean = cell.payload != 0;
    view.error = cell.payload;
    if (view.kind == Kind::Text) view.text = &texts_[static_cast<size_t>(cell.payload)];
    return view;
}

// Gives null alike for a column or chunk never written and for a cell that was emptied. Row and
// column must not be negative.
const Sheet::Cell* Sheet::Find(int32_t row, int32_t column) const {
    if (static_cast<size_t>(column) >= columns_.size()) return nullptr;
    const auto& chunks = columns_[static_cast<size_t>(column)].chunks;
    const auto k = static_cast<size_t>(row / kChunkRows);
    if (k >= chunks.size() || chunks[k] == nullptr) return nullptr;
    const Cell& cell = chunks[k]->cells[row % kChunkRows];
    return cell.kind == 0 ? nullptr : &cell;
}

// Refuses positions off the sheet and kinds a cell can't hold, such as arrays and references,
// before taking the lock. It also returns false when memory runs out.
bool Sheet::Set(int32_t row, int32_t column, const Value& value, bool calculated) {
    if (!OnSheet(Area{row, row, column, column})) return false;
    Cell cell{0, 0, 0};
    switch (value.kind) {
        case Kind::Number:
            cell.number = value.number;
            break;
        case Kind::Boolean:
            cell.payload = value.boolean ? 1 : 0;
            break;
        case Kind::Error:
            cell.payload = value.error;
            break;
        case Kind::Text:
        case Kind::Empty:
            break;
        default:
            return false;
    }
    // An empty value leaves kind 0, which Find reports as no cell.
    if (value.kind != Kind::Empty) cell.kind = StoredKind(value.kind);
    const uint64_t key = Key(row, column);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    try {
        if (static_cast<size_t>(column) >= columns_.size()) columns_.resize(static_cast<size_t>(column) + 1);
        auto& chunks = columns_[static_cast<size_t>(column)].chunks;
        const auto k = static_cast<size_t>(row / kChunkRows);
        if (k >= chunks.size()) chunks.resize(k + 1);
        if (chunks[k] == nullptr) {
            chunks[k].reset(new Chunk);
            // Must happen before the old cell is looked at, because its kind decides below whether
            // a text slot is given back.
            std::memset(chunks[k]->cells, 0, sizeof chunks[k]->cells);
        }
        Cell& stored = chunks[k]->cells[row % kChunkRows];
        const bool hadText = stored.kind == StoredKind(Kind::Text);
        if (value.kind == Kind::Text) {
            // A text takes the old cell's slot, a free one or a new one.
            int32_t slot = hadText ? stored.payload : -1;
            // The slot is only looked at here and leaves the free list further down, once it is
            // known that the cell had none of its own.
            if (slot < 0 && !freeTexts_.empty()) slot = freeTexts_.back();
            if (slot < 0) {
                texts_.emplace_back();
                slot = static_cast<int32_t>(texts_.size() - 1);
            } else if (!hadText) {
                freeTexts_.pop_back();
            }
            texts_[static_cast<size_t>(slot)] = value.text;
            cell.payload = slot;
        } else if (hadText) {
            // Room is made first, so that a failure here comes before the old text is cleared and
            // the push below can't fail.
            freeTexts_.reserve(freeTexts_.size() + 1);
            texts_[static_cast<size_t>(stored.payload)].clear();
            freeTexts_.push_back(stored.payload);
        }
        if (calculated) {
            uncalculated_.erase(key);
        } else {
            uncalculated_.insert(key);
        }
        stored = cell;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Computes nothing: the stored values stay, and the cells merely stop counting as uncalculated.
void Sheet::CalculateAll() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    uncalculated_.clear();
}

// Walks the waiting cells rather than the area, so the cost follows their number. A key holds the
// row in its upper 32 bits and the column in its lower: row 2, column 3 is 0x0000000200000003.
bool Sheet::Reader::AnyUncalculatedIn(const Area& a) const {
    for (const uint64_t key : sheet_.uncalculated_) {
        const auto r = static_cast<int32_t>(key >> 32);
        const auto c = static_cast<int32_t>(key & 0xFFFFFFFFu);
        if (r >= a.firstRow && r <= a.lastRow && c >= a.firstColumn && c <= a.lastColumn) return true;
    }
    return false;
}

Value Sheet::Reader::At(int32_t row, int32_t column) const {
    const Cell* cell = sheet_.Find(row, column);
    return cell == nullptr ? Value::Empty() : sheet_.View(*cell).ToValue();
}

}  // namespace vhost
