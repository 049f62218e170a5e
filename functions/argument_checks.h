// The check that opens most record-returning worksheet functions: after
// taking its result record, a function tests its arguments in registered
// order for being greater than zero and answers #VALUE! at the first that is
// not.
#pragma once

// True when every argument, taken in the order given, is greater than zero;
// NaN is not. Stops at the first failure.
template <class... Arguments>
constexpr bool ArePositive(Arguments... arguments) {
    return ((arguments > 0) && ...);
}
