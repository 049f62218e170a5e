// Faults the substitute host can be told to answer in place of a host call,
// so that tests show what the add-in does when Excel fails a call, claims
// success without filling the result, or answers a record of another kind.
#pragma once

#include "excel_api.h"

namespace vhost {

enum class FaultAnswer {
    // The call answers `returnCode` and fills nothing.
    ReturnCode,
    // The call answers xlretSuccess and leaves the result record exactly as
    // the add-in passed it.
    SuccessUnfilled,
    // The call answers xlretSuccess with a record of a kind the add-in does
    // not expect, in host memory that the add-in must give back with xlFree:
    // a 1x1 array holding a text where a text is expected (xlGetName), a
    // text everywhere else (an integer, boolean, number or array expected).
    OtherKind,
};

// A fault replaces one host call: the host does not serve it (nothing is
// registered, freed, opened or coerced), counts it as a call of its function
// and answers as `answer` says.
struct Fault {
    int function = 0;    // host function number (xlCoerce, xlGetName, xlfRegister, xlcAlert, ...)
    int occurrence = 1;  // the Nth call of that function after the fault is set (1 = the next one)
    FaultAnswer answer = FaultAnswer::ReturnCode;
    int returnCode = xlretFailed;  // with ReturnCode: the code answered; nothing is filled
};

}  // namespace vhost
