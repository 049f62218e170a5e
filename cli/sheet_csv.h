// Worksheet cells from a CSV file: the first record is row 1, the first
// field column A. Bare fields are numbers, TRUE/FALSE, error literals such
// as #N/A, or else texts; quoted fields are texts ("" for a quote inside);
// empty fields are empty cells. Records end with LF or CRLF, also inside
// quotes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace voltaryx {

struct SheetCell {
    int32_t row = 0;  // zero-based
    int32_t column = 0;
    vhost::Value value;
};

// Answers false with a message naming the line when the text is not CSV a
// worksheet can hold (an unclosed quote, text after a closing quote, more
// rows or columns than a worksheet has, a text of more than 32767
// characters, UTF-16 text).
bool ReadSheetCsv(const std::string& utf8, std::vector<SheetCell>& cells, std::string& error);

// The same, each cell handed to `cell` as it is read (row and column
// zero-based; the value may be moved from). On failure the cells handed on
// before are part of no sheet. A cell that `cell` cannot keep (it answers
// false) fails the reading: "line 7: no memory left for the cells".
using CellReader = std::function<bool(int32_t row, int32_t column, vhost::Value& value)>;
bool ReadSheetCsv(std::string_view utf8, const CellReader& cell, std::string& error);

}  // namespace voltaryx
