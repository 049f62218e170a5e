// The ripple-minimum search of GetVminIc tried one candidate at a time: the
// reference that the fast search must equal. It tests each candidate with
// its own capacitor test, the stated one alone (the exact arcsine, then the
// required capacitance), without the search's screen by a lower bound of the
// arcsine: a screen that rejected a candidate that holds shows as a
// difference.
#pragma once

#include "elementary/elementary.h"
#include "ripple_search.h"

namespace ripple_reference {

// Whether the capacitor holds the minimum at V, and then the phase angle.
inline bool CapacitorHolds(const ripple::Reservoir& r, double V, double* angle) {
    const double a = elementary::Asin(V / r.Vpk);
    const double required = ripple::RequiredCapacitance(r.P, r.Tz, ripple::RiseTimeOfAngle(a, r.f), r.Vpk, V);
    if (r.Cf < required) {
        return false;
    }
    *angle = a;
    return true;
}

// Lowers the candidate from the peak by repeated subtraction of 0.1 until
// the capacitor holds or the candidate falls below 0 V; a candidate that no
// longer falls and fails would be tried for ever.
inline ripple::Minimum StepByStepMinimum(const ripple::Reservoir& r) {
    ripple::Minimum found{ripple::Verdict::TooSmall, 0, 0};
    double V = r.Vpk;
    for (;;) {
        const double previous = V;
        V = V - 0.1;
        if (V < 0) {
            return found;
        }
        if (CapacitorHolds(r, V, &found.angle)) {
            found.verdict = ripple::Verdict::Held;
            found.V = V;
            return found;
        }
        if (!(V < previous)) {
            found.verdict = ripple::Verdict::Endless;
            return found;
        }
    }
}

}  // namespace ripple_reference
