// The host-call layer: every call back into Excel goes through Excel12f.
// Temporary records made with TempStr12, TempNum12 and TempInt12 belong to the
// calling thread and are released at the end of that thread's next Excel12f.
#pragma once

#include "excel_api.h"

// Calls host function `function` with `count` record pointers (at most 255)
// that follow as further arguments; `result` may be null. Answers the host's
// return code, xlretFailed when no host entry is known, xlretInvCount for a
// count outside 0..255 and xlretInvXloper, without calling the host, when an
// argument is null (a temporary the heap could not supply): a call with an
// argument missing would be a different call.
int Excel12f(int function, LPXLOPER12 result, int count, ...);

// The same with the arguments in an array.
int Excel12v(int function, LPXLOPER12 result, int count, LPXLOPER12* arguments);

// Temporary counted-string record copied from a NUL-terminated text (at most
// 32767 characters are taken). Answers null when the heap is exhausted, and
// the call it was made for is then not made.
LPXLOPER12 TempStr12(const XCHAR* text);
LPXLOPER12 TempNum12(double value);
LPXLOPER12 TempInt12(int value);

// A text record that carries its counted text in itself, for host calls that
// must not depend on the heap.
struct LocalText {
    static constexpr size_t kMaxCharacters = 255;
    XLOPER12 record;
    XCHAR counted[kMaxCharacters + 1];
};

// Fills `storage` with `text` and answers its record; null when the text is
// longer than 255 characters (a cut text would say something else).
LPXLOPER12 LocalStr12(LocalText& storage, const XCHAR* text);

// Number and integer records for host calls that must not depend on the heap.
XLOPER12 LocalNum12(double value);
XLOPER12 LocalInt12(int value);

// A record to hand to the host as a call's result: empty, so that an answer
// the host does not fill reads as empty rather than as whatever was there.
XLOPER12 EmptyAnswer();

// Gives a host answer back with xlFree after a successful call, whatever its
// kind: an answer of a kind the caller did not ask for may still carry host
// memory. The record is empty afterwards.
void FreeHostAnswer(XLOPER12& answer);
