// Excel's conversion of a worksheet value for a B argument.
#pragma once

#include <cstdint>

#include "value.h"

namespace vhost {

// True and the number, or false and the error code that Excel answers
// without calling the function.
bool NumberArgument(const Value& value, double& number, int32_t& error);
// The same as a value: the number, or the error value.
Value ToDoubleArgument(const Value& value);

}  // namespace vhost
