// Result records handed to Excel and the shared helpers that build them.
// Every record and payload comes from the C heap (malloc/calloc) and goes back
// to it in xlAutoFree12, whichever function made it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "excel_api.h"

// Length of every text buffer made by FormatCountedText, in characters
// (element 0 holds the count, so at most 48 characters of text follow it
// before the terminator).
constexpr size_t kCountedTextCapacity = 50;

// A fresh heap record, not yet filled. Every record-returning worksheet
// function calls it before it looks at any argument. When the heap is
// exhausted it answers a shared, read-only #VALUE! record that carries no
// xlbitDLLFree, so that Excel never hands it back for release.
LPXLOPER12 NewResult();

// Gives back a record from NewResult that was never filled.
void ReleaseUnusedResult(LPXLOPER12 record);

// The four result kinds, each flagged xlbitDLLFree. The record is returned
// for convenience.
LPXLOPER12 SetNumberResult(LPXLOPER12 record, double value);
LPXLOPER12 SetValueError(LPXLOPER12 record);
LPXLOPER12 SetErrorResult(LPXLOPER12 record, int32_t code);
// Takes a buffer from FormatCountedText; a null buffer makes #VALUE!.
LPXLOPER12 SetTextResult(LPXLOPER12 record, XCHAR* counted);
// A column of three numbers, top to bottom.
LPXLOPER12 SetColumnResult(LPXLOPER12 record, double first, double second, double third);

// Formats `format` into a fresh heap buffer of 50 characters as a counted
// string. The first character of the format is a placeholder that is
// overwritten by the count of the characters after it. Understood
// conversions: %% and %[flags][width][.precision]f with the values in order,
// formatted under the "C" conventions and correctly rounded from the exact
// binary value; infinities and NaNs print as inf, -inf and nan. A text longer
// than 48 characters is cut to 48 and its count says so. Answers null only
// when the heap is exhausted.
XCHAR* FormatCountedTextValues(const XCHAR* format, const double* values, size_t count);

template <class... Values>
XCHAR* FormatCountedText(const XCHAR* format, Values... values) {
    const double list[] = {static_cast<double>(values)..., 0.0};
    return FormatCountedTextValues(format, list, sizeof...(Values));
}

// Rounds half up (towards plus infinity at an exact half) to n decimals:
// floor(x * 10^n + 0.5) / 10^n.
double RoundDecimal(double x, uint16_t n);
