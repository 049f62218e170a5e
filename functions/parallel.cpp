// Resistance of up to 29 resistors in parallel, 1 / (1/R1 + 1/R2 + ...).
// Each argument may be a number, a cell or range reference, or an array;
// references and arrays are turned into arrays by Excel and walked, and
// errors in them pass through to the result.
#include "exports.h"
#include "host_calls.h"
#include "results.h"

namespace {

constexpr int32_t kNoError = -1;

struct ParallelSum {
    double sum = 0;
    int32_t pendingError = kNoError;

    void AddNumber(double value) {
        if (value > 0) {
            sum = (1 / value) + sum;
        } else {
            pendingError = xlerrValue;
        }
    }
};

// One element of a coerced array.
void WalkElement(const XLOPER12& element, ParallelSum& state) {
    switch (RecordKind(element.xltype)) {
        case xltypeNum:
            state.AddNumber(element.val.num);
            break;
        case xltypeErr:
            state.pendingError = element.val.err;
            break;
        case xltypeNil:
            break;
        default:
            // Text, booleans and anything else are not resistances.
            state.pendingError = xlerrValue;
            break;
    }
}

enum class Walk { Done, Uncalculated };

// Coerces a reference or array to an array, walks it and gives it back.
Walk WalkCoerced(LPXLOPER12 argument, ParallelSum& state) {
    XLOPER12 array = EmptyAnswer();
    const int code = Excel12f(xlCoerce, &array, 2, argument, TempInt12(xltypeMulti));
    if (code == xlretUncalced) return Walk::Uncalculated;
    if (code != xlretSuccess) {
        // The record was not filled: nothing to walk or give back.
        state.pendingError = xlerrValue;
        return Walk::Done;
    }
    const auto& elements = array.val.array;
    if (RecordKind(array.xltype) == xltypeMulti && elements.lparray != nullptr && elements.rows >= 0 &&
        elements.columns >= 0) {
        const long long count = static_cast<long long>(elements.rows) * elements.columns;
        for (long long i = 0; i < count; ++i) WalkElement(elements.lparray[i], state);
    } else {
        state.pendingError = xlerrValue;
    }
    FreeHostAnswer(array);
    return Walk::Done;
}

}  // namespace

LPXLOPER12 XLL_CALL ResistorParallel(
    LPXLOPER12 r1, LPXLOPER12 r2, LPXLOPER12 r3, LPXLOPER12 r4, LPXLOPER12 r5, LPXLOPER12 r6,
    LPXLOPER12 r7, LPXLOPER12 r8, LPXLOPER12 r9, LPXLOPER12 r10, LPXLOPER12 r11, LPXLOPER12 r12,
    LPXLOPER12 r13, LPXLOPER12 r14, LPXLOPER12 r15, LPXLOPER12 r16, LPXLOPER12 r17,
    LPXLOPER12 r18, LPXLOPER12 r19, LPXLOPER12 r20, LPXLOPER12 r21, LPXLOPER12 r22,
    LPXLOPER12 r23, LPXLOPER12 r24, LPXLOPER12 r25, LPXLOPER12 r26, LPXLOPER12 r27,
    LPXLOPER12 r28, LPXLOPER12 r29) {
    LPXLOPER12 result = NewResult();
    LPXLOPER12 arguments[] = {r1,  r2,  r3,  r4,  r5,  r6,  r7,  r8,  r9,  r10, r11, r12, r13, r14, r15,
                              r16, r17, r18, r19, r20, r21, r22, r23, r24, r25, r26, r27, r28, r29};
    ParallelSum state;
    for (LPXLOPER12 argument : arguments) {
        if (argument == nullptr) continue;
        switch (RecordKind(argument->xltype)) {
            case xltypeNum:
                state.AddNumber(argument->val.num);
                break;
            case xltypeErr:
                state.pendingError = argument->val.err;
                break;
            case xltypeMissing:
                break;
            case xltypeMulti:
            case xltypeRef:
            case xltypeSRef:
                if (WalkCoerced(argument, state) == Walk::Uncalculated) {
                    // Excel calculates the referenced cells and calls again.
                    ReleaseUnusedResult(result);
                    return nullptr;
                }
                break;
            default:
                state.pendingError = xlerrValue;
                break;
        }
    }
    // No positive number at all is #VALUE!, whatever was met before.
    if (state.sum == 0) state.pendingError = xlerrValue;
    if (state.pendingError != kNoError) return SetErrorResult(result, state.pendingError);
    return SetNumberResult(result, 1 / state.sum);
}
