// Values as the command line prints them: the way an Excel cell shows them,
// or with every number in its shortest round-trip form.
#pragma once

#include <string>

#include "value.h"

namespace voltaryx {

// A number as a cell in the General format shows it: rounded to 15
// significant digits (halves away from zero), trailing zeros dropped, in
// fixed notation for decimal exponents from -5 to 14 and as 1.5E+15 or
// 6.98E-15 otherwise; negative zero shows as 0 and a number that is not
// finite as #NUM!.
std::string CellNumberText(double x);
// The same appended to `out`.
void AppendCellNumberText(double x, std::string& out);
// The shortest decimal that reads back to the same double; inf, -inf, nan.
std::string RawNumberText(double x);
// A text in double quotes, quotes inside doubled, in UTF-8.
std::string QuotedText(const std::u16string& text);
// The value as printed: texts as they are, errors as #VALUE!, booleans as
// TRUE and FALSE, arrays as {1,2;3,4} with their texts quoted, an empty or
// omitted value as 0.
std::string DisplayText(const vhost::Value& value, bool raw);
// The same appended to `out`.
void AppendDisplayText(const vhost::Value& value, bool raw, std::string& out);
// A constant as a formula spells it: like the raw display, with texts in
// quotes.
std::string ConstantText(const vhost::Value& value);

}  // namespace voltaryx
