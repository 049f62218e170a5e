// The C library's exports over the web module's entries (wasm/entries.cpp),
// compiled natively: the same call frame, value list and call entry by
// catalogue row, so each function is run exactly as the web add-in runs it.
// Here Excel's side of a call is done in C++ instead of JavaScript: a
// selector is rounded and checked, the value of a U argument is put in the
// value list as a number, and a result that is not finite becomes #NUM!.
//
// The entries keep one frame for the whole module, so every call of the
// library holds one lock while it uses the frame.
#include "voltaryx.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "call_frame.h"
#include "catalogue.h"
#include "excel_rounding.h"
#include "version.h"

// The module's entries, defined in wasm/entries.cpp.
extern "C" {
const XCHAR* VoltaryxFunctionText(int row, int column);
double* VoltaryxNumbers();
double* VoltaryxResult();
XCHAR* VoltaryxText();
double* VoltaryxValues(size_t pairs);
int VoltaryxCall(int row);
}

namespace {

using wasm_entry::ResultKind;
using wasm_entry::ValueKind;

std::mutex g_frameLock;

static_assert(VOLTARYX_MAX_ARGUMENTS == wasm_entry::kMaxArguments, "the header's argument limit is the frame's");
static_assert(VOLTARYX_TEXT_UNITS == kCountedTextCapacity, "the header's text size is the frame's");
static_assert(VOLTARYX_TEXT_COLUMNS == kWorksheetFuncColumns, "the header's text columns are the catalogue's");
static_assert(VOLTARYX_TEXT_PROCEDURE == kProcedureColumn && VOLTARYX_TEXT_TYPE == kTypeTextColumn &&
                  VOLTARYX_TEXT_ARGUMENTS == kArgumentTextColumn && VOLTARYX_TEXT_CATEGORY == kCategoryColumn &&
                  VOLTARYX_TEXT_HELP_TOPIC == kHelpTopicColumn &&
                  VOLTARYX_TEXT_FUNCTION_HELP == kFunctionHelpColumn &&
                  VOLTARYX_TEXT_ARGUMENT_HELP == kFirstArgumentHelpColumn,
              "the header's text columns are the catalogue's");
static_assert(VOLTARYX_NUMBER == static_cast<int>(ResultKind::Number) &&
                  VOLTARYX_TEXT == static_cast<int>(ResultKind::Text) &&
                  VOLTARYX_ERROR == static_cast<int>(ResultKind::Error) &&
                  VOLTARYX_COLUMN == static_cast<int>(ResultKind::Column),
              "the header's result kinds are the call entry's");
static_assert(VOLTARYX_ERROR_NULL == xlerrNull && VOLTARYX_ERROR_DIV0 == xlerrDiv0 &&
                  VOLTARYX_ERROR_VALUE == xlerrValue && VOLTARYX_ERROR_REF == xlerrRef &&
                  VOLTARYX_ERROR_NAME == xlerrName && VOLTARYX_ERROR_NUM == xlerrNum &&
                  VOLTARYX_ERROR_NA == xlerrNA,
              "the header's error codes are Excel's");

// The argument letters of a row's type text, after the result letter.
const XCHAR* ArgumentLetters(int row) { return WorksheetFuncTable[row][kTypeTextColumn] + 1; }

int ArgumentCount(int row) {
    const XCHAR* letters = ArgumentLetters(row);
    int n = 0;
    while (letters[n] == 'B' || letters[n] == 'H' || letters[n] == 'U') ++n;
    return n;
}

bool ResultsAreNumbers(int row) { return WorksheetFuncTable[row][kTypeTextColumn][0] == 'B'; }

// Fills the frame for one call; false when a selector makes the call #NUM!
// before the function is called.
bool FillFrame(int row, int given, const double* arguments, double* numbers, double* values) {
    const XCHAR* letters = ArgumentLetters(row);
    const int n = ArgumentCount(row);
    for (int k = 0; k < n; ++k) {
        const bool omitted = k >= given;
        // Excel passes 0 for an omitted number or selector.
        const double x = omitted ? 0.0 : arguments[k];
        switch (letters[k]) {
            case 'B':
                numbers[k] = x;
                break;
            case 'H': {
                const double n = vhost::RoundHalfAway(x);
                if (!(n >= 0 && n <= 65535)) return false;
                numbers[k] = n;
                break;
            }
            default:
                // The value list holds one pair per argument, in order.
                values[2 * k] = static_cast<double>(omitted ? ValueKind::Missing : ValueKind::Number);
                values[2 * k + 1] = x;
                numbers[k] = k;
                break;
        }
    }
    return true;
}

void TakeResult(int kind, const double* result, const XCHAR* text, int32_t& kindOut, double* valuesOut,
                uint16_t* textOut) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    valuesOut[0] = valuesOut[1] = valuesOut[2] = kNaN;
    kindOut = kind;
    switch (static_cast<ResultKind>(kind)) {
        case ResultKind::Number:
            if (std::isfinite(result[0])) {
                valuesOut[0] = result[0];
            } else {
                kindOut = VOLTARYX_ERROR;
                valuesOut[0] = VOLTARYX_ERROR_NUM;
            }
            break;
        case ResultKind::Text:
            std::memcpy(textOut, text, (text[0] + 1u) * sizeof(XCHAR));
            break;
        case ResultKind::Error:
            valuesOut[0] = result[0];
            break;
        case ResultKind::Column:
            // A cell that is not finite shows #NUM!: one quiet NaN stands
            // for it, whichever NaN or infinity the arithmetic made.
            for (int j = 0; j < 3; ++j) valuesOut[j] = std::isfinite(result[j]) ? result[j] : kNaN;
            break;
    }
}

}  // namespace

extern "C" {

VOLTARYX_API const char* voltaryx_version(void) { return VOLTARYX_VERSION; }

VOLTARYX_API int voltaryx_function_count(void) { return kWorksheetFuncRows; }

VOLTARYX_API int voltaryx_function_row(const char* name) {
    if (name == nullptr) return -1;
    const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const XCHAR* a = WorksheetFuncTable[row][kProcedureColumn];
        const char* b = name;
        while (*a != 0 && lower(*a) == lower(static_cast<unsigned char>(*b))) ++a, ++b;
        if (*a == 0 && *b == 0) return row;
    }
    return -1;
}

VOLTARYX_API const uint16_t* voltaryx_function_text(int row, int column) {
    return reinterpret_cast<const uint16_t*>(VoltaryxFunctionText(row, column));
}

VOLTARYX_API int voltaryx_argument_count(int row) {
    return row >= 0 && row < kWorksheetFuncRows ? ArgumentCount(row) : -1;
}

VOLTARYX_API int voltaryx_call_many(int row, size_t count, int argument_count, const double* const* arguments,
                                    const ptrdiff_t* strides, int32_t* kinds, double* values, uint16_t* texts) {
    if (row < 0 || row >= kWorksheetFuncRows) return VOLTARYX_BAD_CALL;
    if (argument_count < 0 || argument_count > ArgumentCount(row)) return VOLTARYX_BAD_CALL;
    if (count == 0) return 0;
    if (kinds == nullptr || values == nullptr || (texts == nullptr && !ResultsAreNumbers(row))) {
        return VOLTARYX_BAD_CALL;
    }
    if (argument_count > 0 && (arguments == nullptr || strides == nullptr)) return VOLTARYX_BAD_CALL;
    for (int k = 0; k < argument_count; ++k) {
        if (arguments[k] == nullptr) return VOLTARYX_BAD_CALL;
    }

    std::lock_guard<std::mutex> hold(g_frameLock);
    double* const numbers = VoltaryxNumbers();
    const double* const result = VoltaryxResult();
    const XCHAR* const text = VoltaryxText();
    double* const valueList = VoltaryxValues(VOLTARYX_MAX_ARGUMENTS);
    if (valueList == nullptr) return VOLTARYX_BAD_CALL;
    double given[VOLTARYX_MAX_ARGUMENTS];
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < argument_count; ++k) given[k] = arguments[k][static_cast<ptrdiff_t>(i) * strides[k]];
        uint16_t* const textOut = texts != nullptr ? texts + i * VOLTARYX_TEXT_UNITS : nullptr;
        if (!FillFrame(row, argument_count, given, numbers, valueList)) {
            const double num[3] = {static_cast<double>(xlerrNum), 0, 0};
            TakeResult(VOLTARYX_ERROR, num, text, kinds[i], values + 3 * i, textOut);
            continue;
        }
        TakeResult(VoltaryxCall(row), result, text, kinds[i], values + 3 * i, textOut);
    }
    return 0;
}

}  // extern "C"
