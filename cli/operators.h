// Excel's operators on worksheet values, as a cell's formula applies them:
// arithmetic, percent and negation on numbers (texts that read as numbers,
// TRUE and FALSE as 1 and 0, empty cells as 0), concatenation of texts
// (numbers as the General format shows them, empty cells as ""), and
// comparisons (numbers < texts < booleans, texts ignoring case). Errors pass
// through, the left operand's first; arrays are operated on element by
// element.
#pragma once

#include "formula.h"
#include "value.h"

namespace voltaryx {

// `left op right` for a binary operator. The operands are values, not
// references: a reference's cells are read before. An array operand makes
// an array of the larger number of rows and of columns: an array of one row
// or one column (or a single value) is repeated along it, and an element
// that one operand lacks is #N/A. A result of more cells than the host
// holds as one array (vhost::kMaxHeldCells) is #VALUE!, and so is a text
// longer than a cell holds (vhost::kMaxCellTextCharacters); texts of more than
// the host's memory budget in one result throw std::bad_alloc.
vhost::Value ApplyBinary(Operator op, const vhost::Value& left, const vhost::Value& right);

// Negation or percent on a value, element by element over an array.
vhost::Value ApplyUnary(Operator op, const vhost::Value& operand);

}  // namespace voltaryx
