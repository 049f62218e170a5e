// Excel's conversions of worksheet values for function arguments.
#pragma once

#include <optional>
#include <string>

#include "value.h"

namespace vhost {

// The number a text reads as ("12", " 1.5e3 "), or nothing.
std::optional<double> ParseNumberText(const std::u16string& text);

// Rounds half away from zero, as Excel converts for H arguments, exactly
// and with the same bits on every target.
double RoundHalfAway(double x);

}  // namespace vhost
