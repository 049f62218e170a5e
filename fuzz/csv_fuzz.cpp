// The command line's CSV reader on arbitrary bytes. What must hold: a text
// it refuses gives a message naming a line and no cells; a text it reads
// gives cells inside a worksheet, each at most once, in reading order, with
// texts of at most 32767 characters; those cells written back as CSV read
// again as the same cells; a byte-order mark put in front changes nothing.
#include <string>
#include <vector>

#include "display.h"
#include "sheet_csv.h"
#include "text.h"

#include "fuzz_input.h"

namespace {

using voltaryx::SheetCell;

// The cells as CSV that reads back to them: texts always quoted, numbers in
// their shortest round-trip form.
std::string WriteCsv(const std::vector<SheetCell>& cells) {
    std::string out;
    int32_t row = 0;
    int32_t column = 0;
    for (const SheetCell& cell : cells) {
        for (; row < cell.row; ++row) {
            out.push_back('\n');
            column = 0;
        }
        for (; column < cell.column; ++column) out.push_back(',');
        switch (cell.value.kind) {
            case vhost::Kind::Text: out += voltaryx::QuotedText(cell.value.text); break;
            case vhost::Kind::Number: out += voltaryx::RawNumberText(cell.value.number); break;
            default: out += voltaryx::DisplayText(cell.value, true); break;
        }
    }
    return out;
}

bool SameCells(const std::vector<SheetCell>& a, const std::vector<SheetCell>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].row != b[i].row || a[i].column != b[i].column || a[i].value != b[i].value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SheetCell> cells;
    std::string error;
    const bool ok = voltaryx::ReadSheetCsv(text, cells, error);

    if (text.rfind("\xEF\xBB\xBF", 0) != 0) {
        std::vector<SheetCell> marked;
        std::string markedError;
        const bool markedOk = voltaryx::ReadSheetCsv("\xEF\xBB\xBF" + text, marked, markedError);
        FUZZ_CHECK(markedOk == ok && SameCells(cells, marked) && markedError == error,
                   "a byte-order mark changes what is read");
    }

    if (!ok) {
        FUZZ_CHECK(cells.empty(), "cells left after a refusal");
        FUZZ_CHECK(error.rfind("line ", 0) == 0 && error.size() > 5 && error[5] >= '1' && error[5] <= '9',
                   "a refusal that names no line");
        return 0;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const SheetCell& c = cells[i];
        FUZZ_CHECK(c.row >= 0 && c.row < 1048576 && c.column >= 0 && c.column < 16384, "a cell outside the worksheet");
        FUZZ_CHECK(c.value.kind != vhost::Kind::Empty, "an empty field kept as a cell");
        FUZZ_CHECK(c.value.kind != vhost::Kind::Text || c.value.text.size() <= 32767, "a text too long for a cell");
        if (i > 0) {
            const SheetCell& p = cells[i - 1];
            FUZZ_CHECK(p.row < c.row || (p.row == c.row && p.column < c.column), "cells out of reading order");
        }
    }
    std::vector<SheetCell> reread;
    FUZZ_CHECK(voltaryx::ReadSheetCsv(WriteCsv(cells), reread, error), "the cells written back do not read");
    FUZZ_CHECK(SameCells(cells, reread), "the cells written back read as other cells");
    return 0;
}
