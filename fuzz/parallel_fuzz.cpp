// ResistorParallel with arbitrary records for its 29 arguments and arbitrary
// answers to its coercions, the fuzz target acting as its host. What must
// hold: the result is null exactly when a coercion answered "not
// calculated"; otherwise it is a number or error result as the function's
// rules give it from the arguments and the arrays the host answered, to the
// bit; every coerced array goes back to the host once; the result goes back
// through xlAutoFree12.
#include <cstring>

#include "exports.h"
#include "own_host.h"

namespace {

using fuzzing::Answer;
using fuzzing::g_host;

constexpr int kArguments = 29;
constexpr int32_t kNoError = -1;

// What the function must answer: walked here from the same records in the
// same order, for the host answers the rules cover.
struct Expected {
    double sum = 0;
    int32_t pendingError = kNoError;
    bool uncalculated = false;
    // After a host answer the rules leave open the exact result is not
    // fixed, but an argument that could not be read makes it an error.
    bool covered = true;

    void Add(const XLOPER12& value) {
        switch (RecordKind(value.xltype)) {
            case xltypeNum:
                if (value.val.num > 0) {
                    sum = (1 / value.val.num) + sum;
                } else {
                    pendingError = xlerrValue;
                }
                break;
            case xltypeErr:
                pendingError = value.val.err;
                break;
            case xltypeNil:
                break;
            default:
                pendingError = xlerrValue;
                break;
        }
    }
};

Expected Reckon(LPXLOPER12* arguments) {
    Expected e;
    size_t coercion = 0;
    for (int i = 0; i < kArguments && !e.uncalculated; ++i) {
        const XLOPER12& a = *arguments[i];
        switch (RecordKind(a.xltype)) {
            case xltypeNum:
            case xltypeErr:
                e.Add(a);
                break;
            case xltypeMissing:
                break;
            case xltypeMulti:
            case xltypeRef:
            case xltypeSRef: {
                FUZZ_CHECK(coercion < g_host.coercions.size(), "an array or reference argument was not coerced");
                const fuzzing::CoerceAnswer& c = g_host.coercions[coercion++];
                if (c.answer == Answer::Uncalculated) {
                    e.uncalculated = true;
                } else if (c.answer == Answer::Filled) {
                    for (const XLOPER12& element : c.elements) e.Add(element);
                } else {
                    // A failed coercion, or an answer Excel never gives.
                    e.covered = false;
                }
                break;
            }
            default:
                e.pendingError = xlerrValue;
                break;
        }
    }
    FUZZ_CHECK(coercion == g_host.coercions.size(), "more coercions than array and reference arguments");
    if (e.sum == 0) e.pendingError = xlerrValue;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InstallOwnHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Input input(data, size);
    fuzzing::Records records;
    LPXLOPER12 arguments[kArguments];
    const int given = static_cast<int>(input.Choice(kArguments + 1));
    for (int i = 0; i < kArguments; ++i) {
        if (i < given) {
            arguments[i] = fuzzing::ArbitraryRecord(input, records);
        } else {
            arguments[i] = records.New();
            std::memset(arguments[i], 0, sizeof(XLOPER12));
            arguments[i]->xltype = xltypeMissing;
        }
    }
    g_host.Begin(input);
    fuzzing::PaintStack();
    LPXLOPER12 result = ResistorParallel(
        arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5], arguments[6],
        arguments[7], arguments[8], arguments[9], arguments[10], arguments[11], arguments[12], arguments[13],
        arguments[14], arguments[15], arguments[16], arguments[17], arguments[18], arguments[19], arguments[20],
        arguments[21], arguments[22], arguments[23], arguments[24], arguments[25], arguments[26], arguments[27],
        arguments[28]);
    const Expected expected = Reckon(arguments);
    if (expected.uncalculated) {
        FUZZ_CHECK(result == nullptr, "a result despite cells not calculated yet");
    } else {
        FUZZ_CHECK(result != nullptr, "a null result without cells not calculated");
        FUZZ_CHECK(result->xltype == (xltypeNum | xlbitDLLFree) || result->xltype == (xltypeErr | xlbitDLLFree),
                   "a result that is neither a number nor an error record to hand back");
        FUZZ_CHECK(expected.covered || RecordKind(result->xltype) == xltypeErr,
                   "a number result although an argument could not be coerced");
        if (expected.covered) {
            if (expected.pendingError != kNoError) {
                FUZZ_CHECK(RecordKind(result->xltype) == xltypeErr && result->val.err == expected.pendingError,
                           "not the error the arguments give");
            } else {
                const double value = 1 / expected.sum;
                FUZZ_CHECK(RecordKind(result->xltype) == xltypeNum &&
                               std::memcmp(&result->val.num, &value, sizeof value) == 0,
                           "not the parallel resistance of the arguments, to the bit");
            }
        }
        xlAutoFree12(result);
    }
    g_host.End();
    return 0;
}
