// The host-call layer: every call back into Excel goes through Excel12f.
// Temporary records made with TempStr12, TempNum12 and TempInt12 belong to the
// calling thread and are released at the end of that thread's next Excel12f.
#pragma once

#include "excel_api.h"

// Calls host function `function` with `count` record pointers (at most 255)
// that follow as further arguments; `result` may be null. Answers the host's
// return code, xlretFailed when no host entry is known and xlretInvCount for
// a count outside 0..255.
int Excel12f(int function, LPXLOPER12 result, int count, ...);

// The same with the arguments in an array.
int Excel12v(int function, LPXLOPER12 result, int count, LPXLOPER12* arguments);

// Temporary counted-string record copied from a NUL-terminated text (at most
// 32767 characters are taken). Answers null when the heap is exhausted; the
// host then sees a null argument and refuses the call.
LPXLOPER12 TempStr12(const XCHAR* text);
LPXLOPER12 TempNum12(double value);
LPXLOPER12 TempInt12(int value);
