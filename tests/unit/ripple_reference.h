// The ripple-minimum search of GetVminIc tried one candidate at a time: the
// reference that the fast search must equal.
#pragma once

#include "ripple_search.h"

namespace ripple_reference {

// Lowers the candidate from the peak by repeated subtraction of 0.1 until
// the capacitor holds or the candidate falls below 0 V; a candidate that no
// longer falls and fails would be tried for ever.
inline ripple::Minimum StepByStepMinimum(const ripple::Reservoir& r) {
    ripple::Minimum found{ripple::Outcome::TooSmall, 0, 0};
    double V = r.Vpk;
    for (;;) {
        const double previous = V;
        V = V - 0.1;
        if (V < 0) {
            return found;
        }
        if (ripple::Holds(r, V, &found.angle)) {
            found.outcome = ripple::Outcome::Held;
            found.V = V;
            return found;
        }
        if (!(V < previous)) {
            found.outcome = ripple::Outcome::Endless;
            return found;
        }
    }
}

}  // namespace ripple_reference
