// Locale-free formatting of the few conversions the add-in's texts use, into
// a bounded buffer of 16-bit characters. The C libraries disagree on what
// their counted wide formatting does when the text does not fit and on what
// %s means, so the add-in formats on its own.
#pragma once

#include <cstddef>

#include "excel_api.h"

// Formats `format` with `values` into `out`, writing at most `capacity - 1`
// characters and always a terminator (capacity must be at least 1). Answers
// the number of characters written. Conversions: %% and
// %[-+ 0#][width][.precision]f or F, taking the values in order (a
// conversion with no value left prints 0); anything else is copied as it is.
// Numbers are correctly rounded from their exact binary value with '.' as
// the decimal point; infinities and NaNs print as inf, -inf and nan. A text
// cut at the capacity never ends in the first half of a surrogate pair.
size_t FormatBounded(XCHAR* out, size_t capacity, const XCHAR* format, const double* values,
                     size_t count);
