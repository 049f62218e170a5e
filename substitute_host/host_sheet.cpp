// The host's worksheet: cells, their calculation, and the values that
// references stand for.
#include "host.h"

#include "text.h"

namespace vhost {

// Overwrites an existing entry rather than adding another, so each position has at most one cell
// and the searches below can stop at the first match.
void Host::SetCell(int32_t row, int32_t column, const Value& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) {
        if (c.row == row && c.column == column) {
            c.value = value;
            c.calculated = true;
            return;
        }
    }
    cells_.push_back(Cell{row, column, value, true});
}

void Host::SetUncalculatedCell(int32_t row, int32_t column, const Value& value) {
    // Must come before the lock, because SetCell takes the same mutex.
    SetCell(row, column, value);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) {
        if (c.row == row && c.column == column) c.calculated = false;
    }
}

void Host::ClearSheet() {
    std::lock_guard<std::mutex> lock(mutex_);
    cells_.clear();
}

// Gives the stored value even for a cell not calculated yet; a position never set is empty.
Value Host::CellValue(int32_t row, int32_t column) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Cell& c : cells_) {
        if (c.row == row && c.column == column) return c.value;
    }
    return Value::Empty();
}

Value Host::Dereference(const Value& reference) {
    if (reference.kind != Kind::Reference) return reference;
    Value cells;
    // False means that a cell was not calculated yet, so the cells are calculated and the values
    // read again.
    if (!ReferencedValues(reference, cells)) {
        CalculateCells();
        ReferencedValues(reference, cells);
    }
    if (cells.kind == Kind::Array && cells.elements.size() == 1) return cells.elements[0];
    return cells;
}

// Marks every cell of the sheet, not just those a reference covers.
void Host::CalculateCells() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) c.calculated = true;
}

// Returns false only for an uncalculated cell and then leaves `out` alone. Bad references are
// answers too: they give true with an error value.
bool Host::ReferencedValues(const Value& reference, Value& out) {
    if (!reference.sheet.empty() && reference.sheet != u"#" + Utf8ToUtf16(std::to_string(kSheetId))) {
        out = Value::Error(xlerrRef);
        return true;
    }
    if (reference.areas.size() != 1) {
        // Several areas make no one array.
        out = Value::Error(xlerrValue);
        return true;
    }
    const Area& a = reference.areas[0];
    if (a.firstRow < 0 || a.firstColumn < 0 || a.lastRow < a.firstRow || a.lastColumn < a.firstColumn ||
        a.lastRow >= 1048576 || a.lastColumn >= 16384) {
        out = Value::Error(xlerrRef);
        return true;
    }
    // Widened first: a whole sheet has 17179869184 cells, more than 32 bits hold.
    const long long rows = static_cast<long long>(a.lastRow) - a.firstRow + 1;
    const long long columns = static_cast<long long>(a.lastColumn) - a.firstColumn + 1;
    if (rows * columns > 10000000) {
        out = Value::Error(xlerrValue);
        return true;
    }
    std::vector<Value> elements(static_cast<size_t>(rows * columns));
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Cell& c : cells_) {
        if (c.row < a.firstRow || c.row > a.lastRow || c.column < a.firstColumn || c.column > a.lastColumn) continue;
        if (!c.calculated) return false;
        // In rows 2 to 3 and columns 1 to 3, the cell at row 3, column 2 lands at 1 * 3 + 1 = 4.
        // Positions without a cell keep the default value.
        elements[static_cast<size_t>((c.row - a.firstRow) * columns + (c.column - a.firstColumn))] = c.value;
    }
    out = Value::Array(static_cast<int32_t>(rows), static_cast<int32_t>(columns), std::move(elements));
    return true;
}

}  // namespace vhost
