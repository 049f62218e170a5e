// The host's worksheet: one sheet of cells stored by column in chunks of
// consecutive rows, each cell a small fixed record, so that setting or
// reading a cell costs the same however many cells the sheet holds, a sheet
// read row by row is stored in order, and a reference costs nothing until
// its cells are read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "scalar.h"
#include "value.h"

namespace vhost {

// Whether a rectangle lies on the sheet, first corner before the last.
bool OnSheet(const Area& area);
// The number of cells of a rectangle on the sheet.
inline uint64_t CellCount(const Area& a) {
    return static_cast<uint64_t>(a.lastRow - a.firstRow + 1) * static_cast<uint64_t>(a.lastColumn - a.firstColumn + 1);
}

class Sheet {
public:
    Sheet();
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    // Holds a number, text, boolean or error, or empties the cell; false
    // for other values, a cell outside the sheet, or no memory.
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
        // Calls visit(rowOffset, columnOffset, const ScalarView&) for each
        // cell of the rectangle that holds a value, column by column, at a
        // cost proportional to the chunks stored inside the rectangle.
        template <class Visit>
        void ForEachIn(const Area& area, Visit&& visit) const;

    private:
        const Sheet& sheet_;
        std::shared_lock<std::shared_mutex> lock_;
    };

private:
    static constexpr int32_t kChunkRows = 256;
    // 16 bytes a cell; a text's characters are kept apart.
    struct Cell {
        double number;    // Number
        int32_t payload;  // Boolean 0/1, Error code, Text index
        uint8_t kind;     // 0: empty, else 1 + the Kind
    };
    struct Chunk {
        Cell cells[kChunkRows];
    };
    struct Column {
        std::vector<std::unique_ptr<Chunk>> chunks;
    };
    ScalarView View(const Cell& cell) const;
    const Cell* Find(int32_t row, int32_t column) const;
    static uint64_t Key(int32_t row, int32_t column) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(column);
    }

    mutable std::shared_mutex mutex_;
    std::vector<Column> columns_;
    std::deque<std::u16string> texts_;  // no copies as it grows
    std::vector<int32_t> freeTexts_;
    std::unordered_set<uint64_t> uncalculated_;
};

template <class Visit>
void Sheet::Reader::ForEachIn(const Area& a, Visit&& visit) const {
    const auto& columns = sheet_.columns_;
    const int32_t lastColumn = std::min<int32_t>(a.lastColumn, static_cast<int32_t>(columns.size()) - 1);
    for (int32_t c = a.firstColumn; c <= lastColumn; ++c) {
        const auto& chunks = columns[static_cast<size_t>(c)].chunks;
        const int32_t lastChunk = std::min<int32_t>(a.lastRow / kChunkRows, static_cast<int32_t>(chunks.size()) - 1);
        for (int32_t k = a.firstRow / kChunkRows; k <= lastChunk; ++k) {
            const Chunk* chunk = chunks[static_cast<size_t>(k)].get();
            if (chunk == nullptr) continue;
            const int32_t first = std::max(a.firstRow, k * kChunkRows);
            const int32_t last = std::min(a.lastRow, k * kChunkRows + kChunkRows - 1);
            for (int32_t r = first; r <= last; ++r) {
                const Cell& cell = chunk->cells[r - k * kChunkRows];
                if (cell.kind != 0) visit(r - a.firstRow, c - a.firstColumn, sheet_.View(cell));
            }
        }
    }
}

}  // namespace vhost
