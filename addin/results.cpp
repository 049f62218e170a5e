/*
 * Builds the records that worksheet functions return to Excel and takes them back afterwards.
 * NewResult supplies a record, one of the setters fills it and flags it xlbitDLLFree, and that
 * flag makes Excel pass it to xlAutoFree12, which frees the payload and then the record. When the
 * heap is exhausted, the shared g_exhaustedResult travels the same path: the setters return it
 * unchanged and neither release function frees it.
 */
#include "results.h"

#include <cmath>
#include <cstdlib>

#include "elementary/elementary.h"
#include "exports.h"
#include "text_format.h"

namespace {

// Answered when the heap cannot supply a record: #VALUE!, with no
// xlbitDLLFree so that Excel never hands it back, and never written to.
XLOPER12 g_exhaustedResult = [] {
    XLOPER12 record{};
    record.val.err = xlerrValue;
    record.xltype = xltypeErr;
    return record;
}();

// Compares addresses, not contents: a heap #VALUE! record holds the same error but must still be
// freed.
bool IsShared(LPXLOPER12 record) { return record == &g_exhaustedResult; }

}  // namespace

LPXLOPER12 NewResult() {
    auto* record = static_cast<LPXLOPER12>(std::malloc(sizeof(XLOPER12)));
    return record != nullptr ? record : &g_exhaustedResult;
}

// Frees the record alone without looking at its type, which malloc left unset; a record that
// already owns text or elements must go to xlAutoFree12 instead.
void ReleaseUnusedResult(LPXLOPER12 record) {
    if (!IsShared(record)) std::free(record);
}

LPXLOPER12 SetNumberResult(LPXLOPER12 record, double value) {
    if (IsShared(record)) return record;
    record->val.num = value;
    record->xltype = xltypeNum | xlbitDLLFree;
    return record;
}

LPXLOPER12 SetErrorResult(LPXLOPER12 record, int32_t code) {
    if (IsShared(record)) return record;
    record->val.err = code;
    record->xltype = xltypeErr | xlbitDLLFree;
    return record;
}

LPXLOPER12 SetValueError(LPXLOPER12 record) { return SetErrorResult(record, xlerrValue); }

LPXLOPER12 SetTextResult(LPXLOPER12 record, XCHAR* counted) {
    if (IsShared(record)) {
        // The shared record cannot own the text, so without this the buffer would leak.
        std::free(counted);
        return record;
    }
    if (counted == nullptr) return SetValueError(record);
    record->val.str = counted;
    record->xltype = xltypeStr | xlbitDLLFree;
    return record;
}

LPXLOPER12 SetColumnResult(LPXLOPER12 record, double first, double second, double third) {
    if (IsShared(record)) return record;
    auto* elements = static_cast<LPXLOPER12>(std::calloc(3, sizeof(XLOPER12)));
    if (elements == nullptr) return SetValueError(record);
    const double values[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        elements[i].val.num = values[i];
        elements[i].xltype = xltypeNum;
    }
    record->val.array.lparray = elements;
    record->val.array.rows = 3;
    record->val.array.columns = 1;
    record->xltype = xltypeMulti | xlbitDLLFree;
    return record;
}

XCHAR* FormatCountedTextValues(const XCHAR* format, const double* values, size_t count) {
    auto* buffer = static_cast<XCHAR*>(std::malloc(kCountedTextCapacity * sizeof(XCHAR)));
    if (buffer == nullptr) return nullptr;
    // The placeholder is formatted as an ordinary character into element 0
    // and then replaced by the count of what follows it.
    const size_t length = FormatBounded(buffer, kCountedTextCapacity, format, values, count);
    // FormatBounded also counted the placeholder: " %.1f" with 2.5 gives length 4, so the count is
    // 3 and the terminator goes to element 4. A full buffer gives 49, a count of 48 and a
    // terminator in element 49, the last one.
    const size_t text = length > 0 ? length - 1 : 0;
    buffer[0] = static_cast<XCHAR>(text & 0xFF);
    // Keep the text terminated also when the format had no placeholder.
    buffer[text + 1] = 0;
    return buffer;
}

double RoundDecimal(double x, uint16_t n) {
    const double p = elementary::Pow(10.0, static_cast<double>(n));
    // With n = 1, 1.25 becomes floor(13.0) / 10 = 1.3 and -1.25 becomes floor(-12.0) / 10 = -1.2.
    return std::floor(x * p + 0.5) / p;
}

void XLL_CALL xlAutoFree12(LPXLOPER12 record) {
    if (record == nullptr || IsShared(record)) return;
    const uint32_t type = record->xltype;
    if (type & xltypeMulti) {
        LPXLOPER12 elements = record->val.array.lparray;
        if (elements != nullptr) {
            const long long total =
                static_cast<long long>(record->val.array.rows) * record->val.array.columns;
            for (long long i = 0; i < total; ++i) {
                // Strings go before the block that holds their pointers; the numbers of
                // SetColumnResult need nothing here.
                if (elements[i].xltype == xltypeStr) std::free(elements[i].val.str);
            }
            std::free(elements);
        }
    } else if (type & xltypeStr) {
        std::free(record->val.str);
    } else if (type & xltypeRef) {
        std::free(record->val.mref.lpmref);
    }
    std::free(record);
}
