// The module runs with no Excel behind it. The one host call a worksheet
// function makes is ResistorParallel's coercion of an array argument to an
// array (xlCoerce to xltypeMulti) and the release of what it got (xlFree).
// The call entry builds every array argument itself, so this host answers
// the coercion with a view of the very array, and the release with nothing
// to do: the entry frees its arrays after the call. Every other host call
// fails, as it does for an add-in with no host.
#include "platform.h"

namespace {

int XLL_CALL ServeArrays(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    if (function == xlFree) return xlretSuccess;
    if (function != xlCoerce || count != 2 || result == nullptr) return xlretFailed;
    const XLOPER12& value = *arguments[0];
    const XLOPER12& type = *arguments[1];
    const bool toArray = RecordKind(type.xltype) == xltypeInt && type.val.w == static_cast<int32_t>(xltypeMulti);
    if (!toArray || RecordKind(value.xltype) != xltypeMulti) return xlretFailed;
    *result = value;
    result->xltype = xltypeMulti;
    return xlretSuccess;
}

}  // namespace

MdCallBack12Proc FindHostEntry() { return &ServeArrays; }
