// The host's worksheet: one sheet of cells kept by position in a hash map,
// so that setting or reading a cell costs the same however many cells the
// sheet holds, and a reference costs nothing until its cells are read.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "value.h"

namespace vhost {

constexpr int32_t kSheetRows = 1048576;
constexpr int32_t kSheetColumns = 16384;

// Whether a rectangle lies on the sheet, first corner before the last.
bool OnSheet(const Area& area);
// The number of cells of a rectangle on the sheet.
inline uint64_t CellCount(const Area& a) {
    return static_cast<uint64_t>(a.lastRow - a.firstRow + 1) * static_cast<uint64_t>(a.lastColumn - a.firstColumn + 1);
}

class Sheet {
public:
    // Holds a number, text, boolean or error; false for other values, a cell
    // outside the sheet, or no memory.
    bool Set(int32_t row, int32_t column, const Value& value, bool calculated);
    // Gives every cell not calculated yet its value.
    void CalculateAll();

    // Reads the sheet while no cell changes.
    class Reader {
    public:
        explicit Reader(const Sheet& sheet) : sheet_(sheet), lock_(sheet.mutex_) {}
        bool AnyUncalculatedIn(const Area& area) const;
        // An empty cell reads as Value::Empty().
        Value At(int32_t row, int32_t column) const;
        // Calls visit(rowOffset, columnOffset, value) for each cell the
        // rectangle holds, in no particular order, at a cost proportional to
        // the smaller of the rectangle and the cells held.
        template <class Visit>
        void ForEachIn(const Area& area, Visit&& visit) const;

    private:
        const Sheet& sheet_;
        std::shared_lock<std::shared_mutex> lock_;
    };

private:
    struct Cell {
        Kind kind = Kind::Empty;
        bool boolean = false;
        int32_t error = 0;
        double number = 0;
        std::u16string text;
        Value ToValue() const;
    };
    struct KeyHash {
        size_t operator()(uint64_t key) const;
    };
    static uint64_t Key(int32_t row, int32_t column) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(column);
    }

    mutable std::shared_mutex mutex_;
    std::unordered_map<uint64_t, Cell, KeyHash> cells_;
    std::unordered_set<uint64_t, KeyHash> uncalculated_;
};

template <class Visit>
void Sheet::Reader::ForEachIn(const Area& a, Visit&& visit) const {
    if (CellCount(a) <= sheet_.cells_.size()) {
        for (int32_t r = a.firstRow; r <= a.lastRow; ++r) {
            for (int32_t c = a.firstColumn; c <= a.lastColumn; ++c) {
                const auto found = sheet_.cells_.find(Key(r, c));
                if (found != sheet_.cells_.end()) visit(r - a.firstRow, c - a.firstColumn, found->second.ToValue());
            }
        }
        return;
    }
    for (const auto& [key, cell] : sheet_.cells_) {
        const auto r = static_cast<int32_t>(key >> 32);
        const auto c = static_cast<int32_t>(key & 0xFFFFFFFFu);
        if (r < a.firstRow || r > a.lastRow || c < a.firstColumn || c > a.lastColumn) continue;
        visit(r - a.firstRow, c - a.firstColumn, cell.ToValue());
    }
}

}  // namespace vhost
