// The values a worksheet holds and that the substitute host passes to and
// takes from the add-in: numbers, texts, booleans, errors, arrays, an omitted
// argument, an empty cell, and references to cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "excel_api.h"

namespace vhost {

enum class Kind { Number, Text, Boolean, Error, Array, Missing, Empty, Reference };

// One rectangle of cells, zero-based and inclusive.
struct Area {
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;
};

// The one sheet of the host's worksheet, as references name it.
constexpr IDSHEET kSheetId = 1;
// A worksheet's rows and columns, and the longest text a cell holds, as in
// Excel.
constexpr int32_t kSheetRows = 1048576;
constexpr int32_t kSheetColumns = 16384;
constexpr size_t kMaxCellTextCharacters = 32767;

struct Value {
    Kind kind = Kind::Empty;
    double number = 0;
    bool boolean = false;
    int32_t error = 0;
    std::u16string text;
    // Arrays: rows x columns elements, row by row.
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<Value> elements;
    // References: areas on the current sheet (`sheet` 0; one area: a single
    // reference) or on the sheet whose identifier is `sheet`.
    std::vector<Area> areas;
    IDSHEET sheet = 0;

    static Value Number(double x);
    static Value Text(std::u16string s);
    static Value Boolean(bool b);
    static Value Error(int32_t code);
    static Value Missing();
    static Value Empty();
    static Value Array(int32_t rows, int32_t columns, std::vector<Value> elements);
    static Value Reference(std::vector<Area> areas, IDSHEET sheet = 0);

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
};

// The error text Excel shows for an error code ("#VALUE!"), or empty when the
// code is none of Excel's.
std::u16string ErrorText(int32_t code);
// The error code of an error text such as "#N/A" (case-insensitive), or -1.
int32_t ErrorCode(const std::u16string& text);

}  // namespace vhost
