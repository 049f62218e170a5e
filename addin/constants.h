// Constants shared by the worksheet functions.
#pragma once

// The value of pi that every function uses, in angle and frequency
// conversions alike (not the full double-precision value).
constexpr double kPi = 3.1415926535898;
