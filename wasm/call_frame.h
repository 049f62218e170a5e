// The memory that JavaScript and the module share for one worksheet call.
// JavaScript converts each argument as Excel converts it for the argument's
// type letter and leaves it in the frame; the call entry runs the function
// and leaves the result there.
//
// The value list: a U argument is given as a run of (kind, value) pairs of
// doubles; its first pair's index stands in the argument's number slot.
// web/src/engine.js writes the same codes.
#pragma once

#include <cstdint>

#include "excel_api.h"
#include "results.h"

namespace wasm_entry {

constexpr int kMaxArguments = 29;

// Kinds of a value pair: (kind, value).
enum class ValueKind : int32_t {
    Missing = 0,  // an omitted argument
    Number = 1,   // value: the number
    Text = 2,     // value: where its counted text starts in the text pool
    Boolean = 3,  // value: 0 or 1
    Error = 4,    // value: Excel's error code
    Empty = 5,    // an empty cell of a range
    Array = 6,    // value: rows; the next pair holds (columns, 0), then
                  // rows x columns element pairs follow, row by row
};

// Kinds of a result, as the call entry answers them.
enum class ResultKind : int32_t {
    Number = 0,  // result[0]
    Text = 1,    // the counted text in `text`
    Error = 2,   // result[0] holds Excel's error code
    Column = 3,  // result[0..2], top to bottom
};

struct CallFrame {
    // B arguments as they are, H arguments already rounded and within
    // 0..65535, U arguments as the index of their first value pair.
    double numbers[kMaxArguments];
    double result[3];
    XCHAR text[kCountedTextCapacity];
};

}  // namespace wasm_entry
