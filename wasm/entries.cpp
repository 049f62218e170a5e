// The module's entries for JavaScript: the catalogue's texts, the shared call
// frame and value list, and one call entry that runs any worksheet function
// by its catalogue row. Each function is the very one the add-in exports,
// called with the C++ types of its signature; its result record goes back to
// xlAutoFree12 after it was read, as Excel hands it back.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "call_frame.h"
#include "catalogue.h"
#include "exports.h"

#define WASM_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace wasm_entry {
namespace {

CallFrame g_frame;

// A buffer of the value list, kept from call to call while it is small.
template <class T>
struct Buffer {
    T* data = nullptr;
    size_t capacity = 0;
};

Buffer<double> g_values;  // value pairs, two doubles each
size_t g_valuePairs = 0;
Buffer<XCHAR> g_texts;
size_t g_textUnits = 0;

// The U arguments' records of one call and the arrays hanging from them.
struct Records {
    XLOPER12 argument[kMaxArguments];
    LPXLOPER12 arrays[kMaxArguments];
    int arrayCount = 0;
    ~Records() {
        for (int i = 0; i < arrayCount; ++i) std::free(arrays[i]);
    }
};

// A kind or an error code of the value list: a small whole number, or -1
// for anything else, which no kind and no error code is.
int32_t SmallWhole(double x) { return x >= 0 && x <= 65535 && std::floor(x) == x ? static_cast<int32_t>(x) : -1; }

ValueKind KindOf(size_t pair) { return static_cast<ValueKind>(SmallWhole(g_values.data[2 * pair])); }

// One scalar value pair into `record`; false when the pair is not one the
// value list may hold there.
bool FillScalar(size_t pair, bool inArray, XLOPER12& record) {
    const double value = g_values.data[2 * pair + 1];
    record = XLOPER12{};
    switch (KindOf(pair)) {
        case ValueKind::Missing:
            record.xltype = xltypeMissing;
            return !inArray;
        case ValueKind::Number:
            record.val.num = value;
            record.xltype = xltypeNum;
            return true;
        case ValueKind::Text: {
            if (!(value >= 0 && value < static_cast<double>(g_textUnits))) return false;
            const auto start = static_cast<size_t>(value);
            if (start + 1 + g_texts.data[start] > g_textUnits) return false;
            record.val.str = g_texts.data + start;
            record.xltype = xltypeStr;
            return true;
        }
        case ValueKind::Boolean:
            record.val.xbool = value != 0;
            record.xltype = xltypeBool;
            return true;
        case ValueKind::Error:
            record.val.err = SmallWhole(value);
            record.xltype = xltypeErr;
            return record.val.err >= 0;
        case ValueKind::Empty:
            record.xltype = xltypeNil;
            return inArray;
        case ValueKind::Array:
            break;
    }
    return false;
}

// The U argument whose value list starts at pair `first` (or kOmitted), as
// Excel passes it: a value record, or an array of rows x columns element
// records.
// Answers false when the list is not well formed or the heap is exhausted.
bool FillArgument(double first, XLOPER12& record, Records& records) {
    if (first == kOmitted) {
        record = XLOPER12{};
        record.xltype = xltypeMissing;
        return true;
    }
    if (!(first >= 0) || first >= static_cast<double>(g_valuePairs)) return false;
    const auto pair = static_cast<size_t>(first);
    if (KindOf(pair) != ValueKind::Array) {
        return FillScalar(pair, false, record);
    }
    if (pair + 1 >= g_valuePairs) return false;
    const double rows = g_values.data[2 * pair + 1];
    const double columns = g_values.data[2 * pair + 2];
    const bool whole = std::floor(rows) == rows && std::floor(columns) == columns;
    if (!(whole && rows >= 1 && columns >= 1 && rows * columns <= static_cast<double>(g_valuePairs - pair - 2) &&
          rows * columns <= kMaxArgumentCells)) {
        return false;
    }
    const auto count = static_cast<size_t>(rows * columns);
    const auto array = static_cast<LPXLOPER12>(std::calloc(count, sizeof(XLOPER12)));
    if (array == nullptr) return false;
    records.arrays[records.arrayCount++] = array;
    for (size_t i = 0; i < count; ++i) {
        if (!FillScalar(pair + 2 + i, true, array[i])) return false;
    }
    record = XLOPER12{};
    record.val.array.lparray = array;
    record.val.array.rows = static_cast<RW>(rows);
    record.val.array.columns = static_cast<COL>(columns);
    record.xltype = xltypeMulti;
    return true;
}

ResultKind SetError(CallFrame& frame, int32_t code) {
    frame.result[0] = code;
    return ResultKind::Error;
}

ResultKind Take(double value, CallFrame& frame) {
    frame.result[0] = value;
    return ResultKind::Number;
}

ResultKind Read(const XLOPER12& record, CallFrame& frame) {
    switch (RecordKind(record.xltype)) {
        case xltypeNum:
            return Take(record.val.num, frame);
        case xltypeErr:
            return SetError(frame, record.val.err);
        case xltypeStr: {
            const XCHAR* counted = record.val.str;
            if (counted == nullptr || counted[0] >= kCountedTextCapacity) break;
            std::memcpy(frame.text, counted, (counted[0] + 1u) * sizeof(XCHAR));
            return ResultKind::Text;
        }
        case xltypeMulti: {
            const auto& array = record.val.array;
            if (array.lparray == nullptr || array.rows != 3 || array.columns != 1) break;
            for (int i = 0; i < 3; ++i) {
                if (RecordKind(array.lparray[i].xltype) != xltypeNum) return SetError(frame, xlerrValue);
                frame.result[i] = array.lparray[i].val.num;
            }
            return ResultKind::Column;
        }
        default:
            break;
    }
    return SetError(frame, xlerrValue);
}

ResultKind Take(LPXLOPER12 record, CallFrame& frame) {
    // A null result asks Excel to calculate referenced cells and call again;
    // there are none here, so it is what the substitute host answers then.
    if (record == nullptr) return SetError(frame, xlerrNum);
    const ResultKind kind = Read(*record, frame);
    if (record->xltype & xlbitDLLFree) xlAutoFree12(record);
    return kind;
}

// One argument of the C++ type of the signature, from its slot.
template <class T>
struct Slot;
template <>
struct Slot<double> {
    static bool Valid(double) { return true; }
    static double Get(const CallFrame& frame, Records&, int i) { return frame.numbers[i]; }
};
template <>
struct Slot<uint16_t> {
    // JavaScript answers #NUM! for a value outside 0..65535 without calling;
    // this keeps the conversion defined whatever the frame holds.
    static bool Valid(double x) { return x >= 0 && x <= 65535; }
    static uint16_t Get(const CallFrame& frame, Records&, int i) { return static_cast<uint16_t>(frame.numbers[i]); }
};
template <>
struct Slot<LPXLOPER12> {
    static bool Valid(double) { return true; }
    static LPXLOPER12 Get(const CallFrame&, Records& records, int i) { return &records.argument[i]; }
};

template <class Signature>
struct Caller;
template <class Result, class... Arguments>
struct Caller<Result(XLL_CALL*)(Arguments...)> {
    template <Result(XLL_CALL* function)(Arguments...)>
    static ResultKind Call(CallFrame& frame, Records& records) {
        return Invoke<function>(frame, records, std::index_sequence_for<Arguments...>());
    }

    template <Result(XLL_CALL* function)(Arguments...), size_t... I>
    static ResultKind Invoke(CallFrame& frame, Records& records, std::index_sequence<I...>) {
        if (!(Slot<Arguments>::Valid(frame.numbers[I]) && ...)) return SetError(frame, xlerrNum);
        return Take(function(Slot<Arguments>::Get(frame, records, static_cast<int>(I))...), frame);
    }
};

using Entry = ResultKind (*)(CallFrame&, Records&);

// The worksheet functions of function_list.h, in its order, which is the
// catalogue's row order.
constexpr Entry kEntries[] = {
#define VOLTARYX_FUNCTION(name, ...) &Caller<decltype(&name)>::Call<&name>,
#include "function_list.h"
#undef VOLTARYX_FUNCTION
};
constexpr int kEntryCount = static_cast<int>(sizeof kEntries / sizeof kEntries[0]);

// The kind of the last number call's result, whose value is in the frame.
ResultKind g_numberKind = ResultKind::Error;

// The most arguments of a function without U arguments.
constexpr int kMaxNumberArguments = 8;
using NumberEntry = double (*)(double, double, double, double, double, double, double, double);

// A function without U arguments called with its numbers as the doubles
// of the WebAssembly call rather than through the frame, and its number
// result as the call's value, so that such a call costs little more than
// the function. Any other result (a text, a column, an error, a NaN)
// answers NaN, and the result is in the frame with its kind in
// g_numberKind.
template <class Signature>
struct Numbers;
template <class Result, class... Arguments>
struct Numbers<Result(XLL_CALL*)(Arguments...)> {
    static constexpr bool kTakesRecords = (std::is_same_v<Arguments, LPXLOPER12> || ...);
    static_assert(kTakesRecords || sizeof...(Arguments) <= kMaxNumberArguments,
                  "voltaryx_call_numbers passes at most kMaxNumberArguments numbers");

    template <Result(XLL_CALL* function)(Arguments...), size_t... I>
    static double Call(const double* x, std::index_sequence<I...>) {
        if (!(Slot<Arguments>::Valid(x[I]) && ...)) {
            g_numberKind = SetError(g_frame, xlerrNum);
            return std::numeric_limits<double>::quiet_NaN();
        }
        if constexpr (std::is_same_v<Result, double>) {
            const double y = function(static_cast<Arguments>(x[I])...);
            g_frame.result[0] = y;
            g_numberKind = ResultKind::Number;
            return y;
        } else {
            g_numberKind = Take(function(static_cast<Arguments>(x[I])...), g_frame);
            return g_numberKind == ResultKind::Number ? g_frame.result[0] : std::numeric_limits<double>::quiet_NaN();
        }
    }

    // The numbers arrive as the call's arguments, not through memory.
    template <Result(XLL_CALL* function)(Arguments...)>
    static double Call(double x0, double x1, double x2, double x3, double x4, double x5, double x6, double x7) {
        const double x[kMaxNumberArguments] = {x0, x1, x2, x3, x4, x5, x6, x7};
        return Call<function>(x, std::index_sequence_for<Arguments...>());
    }

    template <Result(XLL_CALL* function)(Arguments...)>
    static constexpr NumberEntry Entry() {
        if constexpr (kTakesRecords) {
            return nullptr;
        } else {
            return &Call<function>;
        }
    }
};

// Each row's number entry, null for a function that takes U arguments.
constexpr NumberEntry kNumberEntries[] = {
#define VOLTARYX_FUNCTION(name, ...) Numbers<decltype(&name)>::Entry<&name>(),
#include "function_list.h"
#undef VOLTARYX_FUNCTION
};

// The most elements a buffer keeps for the next call; a larger one goes back
// to the heap at the next call, so that one large range does not hold its
// memory for good.
constexpr size_t kKeptElements = 1 << 16;

// Room for `count` elements in `buffer`, their contents unspecified; `size`
// is set to what the call may read. Null when the heap is exhausted.
template <class T>
T* Reserve(Buffer<T>& buffer, size_t& size, size_t count) {
    size = 0;
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    if (count > buffer.capacity || buffer.capacity > kKeptElements) {
        std::free(buffer.data);
        buffer.data = count > 0 ? static_cast<T*>(std::malloc(count * sizeof(T))) : nullptr;
        buffer.capacity = buffer.data != nullptr ? count : 0;
    }
    size = buffer.data != nullptr ? count : 0;
    return buffer.data;
}

// The codes JavaScript writes and reads, by name, so that engine.js takes
// them from the module rather than writing them again: value kinds, result
// kinds, Excel's error codes with their texts, the frame's limits and the
// slot of an omitted U argument.
enum CodeGroup : int32_t { kValueKindCodes = 0, kResultKindCodes = 1, kErrorCodes = 2, kLimitCodes = 3 };

struct NamedCode {
    int32_t group;
    int32_t code;
    const char16_t* name;  // terminated; null after the last row
};
static_assert(sizeof(void*) != 4 || sizeof(NamedCode) == 12, "engine.js reads three 32-bit words a row");

#define VOLTARYX_VALUE_KIND_CODE(name, code) {kValueKindCodes, code, u"" #name},
#define VOLTARYX_RESULT_KIND_CODE(name, code) {kResultKindCodes, code, u"" #name},
constexpr NamedCode kKindRows[] = {VOLTARYX_VALUE_KINDS(VOLTARYX_VALUE_KIND_CODE)
                                       VOLTARYX_RESULT_KINDS(VOLTARYX_RESULT_KIND_CODE)};
#undef VOLTARYX_VALUE_KIND_CODE
#undef VOLTARYX_RESULT_KIND_CODE
constexpr NamedCode kLimitRows[] = {
    {kLimitCodes, static_cast<int32_t>(kMaxArgumentCells), u"cells"},
    {kLimitCodes, kMaxArguments, u"arguments"},
    {kLimitCodes, static_cast<int32_t>(kCountedTextCapacity), u"text"},
    {kLimitCodes, static_cast<int32_t>(kOmitted), u"omitted"},
};
constexpr size_t kKindCount = sizeof kKindRows / sizeof kKindRows[0];
constexpr size_t kErrorCount = sizeof kErrorNames / sizeof kErrorNames[0];
constexpr size_t kLimitCount = sizeof kLimitRows / sizeof kLimitRows[0];

// The kinds, the errors and the limits, then one empty row.
struct CodeTable {
    NamedCode rows[kKindCount + kErrorCount + kLimitCount + 1];
};
constexpr CodeTable MakeCodeTable() {
    CodeTable table{};
    size_t at = 0;
    for (const NamedCode& row : kKindRows) table.rows[at++] = row;
    for (const ErrorName& error : kErrorNames) table.rows[at++] = {kErrorCodes, error.code, error.text};
    for (const NamedCode& row : kLimitRows) table.rows[at++] = row;
    return table;
}
constexpr CodeTable kCodes = MakeCodeTable();

}  // namespace
}  // namespace wasm_entry

using namespace wasm_entry;

WASM_EXPORT(voltaryx_function_count) int VoltaryxFunctionCount() { return kEntryCount; }

// A text of the catalogue (a column of CatalogueColumn: 0 procedure, 1 type
// text, 3 argument text, ...), terminated; null outside the table.
WASM_EXPORT(voltaryx_function_text) const XCHAR* VoltaryxFunctionText(int row, int column) {
    if (row < 0 || row >= kEntryCount || column < 0 || column >= kWorksheetFuncColumns) return nullptr;
    return WorksheetFuncTable[row][column];
}

WASM_EXPORT(voltaryx_numbers) double* VoltaryxNumbers() { return g_frame.numbers; }
WASM_EXPORT(voltaryx_result) double* VoltaryxResult() { return g_frame.result; }
WASM_EXPORT(voltaryx_text) XCHAR* VoltaryxText() { return g_frame.text; }

// Room for `pairs` value pairs, or null when the heap is exhausted.
WASM_EXPORT(voltaryx_values) double* VoltaryxValues(size_t pairs) {
    size_t doubles = 0;
    double* values = pairs <= SIZE_MAX / 2 ? Reserve(g_values, doubles, pairs * 2) : nullptr;
    g_valuePairs = doubles / 2;
    return values;
}

// Room for `units` UTF-16 code units of counted texts, or null.
WASM_EXPORT(voltaryx_texts) XCHAR* VoltaryxTexts(size_t units) {
    return Reserve(g_texts, g_textUnits, units);
}

// The named codes (NamedCode rows, the last one empty).
WASM_EXPORT(voltaryx_codes) const NamedCode* VoltaryxCodes() { return kCodes.rows; }

// Whether catalogue row `row` is called through voltaryx_call_numbers.
WASM_EXPORT(voltaryx_takes_numbers) int VoltaryxTakesNumbers(int row) {
    return row >= 0 && row < kEntryCount && kNumberEntries[row] != nullptr;
}

// Runs the function of catalogue row `row`, one without U arguments, on the
// numbers x0, x1, ... (as many as it takes; B arguments as they are, H
// arguments already rounded): its number result, or NaN with the result in
// the frame and its kind answered by voltaryx_number_kind.
WASM_EXPORT(voltaryx_call_numbers)
double VoltaryxCallNumbers(int row, double x0, double x1, double x2, double x3, double x4, double x5, double x6,
                           double x7) {
    if (!VoltaryxTakesNumbers(row)) {
        g_numberKind = SetError(g_frame, xlerrValue);
        return std::numeric_limits<double>::quiet_NaN();
    }
    return kNumberEntries[row](x0, x1, x2, x3, x4, x5, x6, x7);
}

// The kind of the last number call's result.
WASM_EXPORT(voltaryx_number_kind) int VoltaryxNumberKind() { return static_cast<int>(g_numberKind); }

// Runs the function of catalogue row `row` on the frame's arguments and
// answers the kind of its result, which is in the frame.
WASM_EXPORT(voltaryx_call) int VoltaryxCall(int row) {
    if (row < 0 || row >= kEntryCount) return static_cast<int>(SetError(g_frame, xlerrValue));
    const XCHAR* type = WorksheetFuncTable[row][kTypeTextColumn];
    Records records;
    // Type letters after the result letter, one per argument.
    for (int i = 0; type[i + 1] != 0 && type[i + 1] != '$' && i < kMaxArguments; ++i) {
        if (type[i + 1] != 'U') continue;
        if (!FillArgument(g_frame.numbers[i], records.argument[i], records)) {
            return static_cast<int>(SetError(g_frame, xlerrValue));
        }
    }
    return static_cast<int>(kEntries[row](g_frame, records));
}
