// Calls of registered procedures through function pointers of their exact
// types. Each type-text shape the add-in registers has a trampoline compiled
// for it (typed_call.cpp takes the shapes from the add-in's function list), which casts the procedure's address to that shape's function type
// (with the platform's calling convention, __stdcall on 32-bit Windows) and
// passes each argument from its slot as its declared type, so the compiler
// places every argument and takes the result as the callee expects.
#pragma once

#include <cstdint>

#include "excel_api.h"
#include "type_text.h"

namespace vhost {

// One argument, in the member its letter names.
union Slot {
    double number;        // B
    uint16_t integer;     // H
    LPXLOPER12 record;    // U
    XCHAR* writableText;  // F%
};

// The result, in the member the result letter names.
union CallResult {
    double number;        // B
    LPXLOPER12 record;    // U
    XCHAR* writableText;  // F%
};

using Trampoline = CallResult (*)(void* procedure, const Slot* arguments);

// The trampoline of a shape the add-in registers; null for any other shape,
// which the host then refuses to register.
Trampoline TrampolineFor(const Signature& signature);

}  // namespace vhost
