// The ripple-minimum search of GetVminIc: the candidates that repeated
// subtraction of 0.1 V from the rectified peak gives, and the first of them
// at which a reservoir capacitor suffices, found without trying every one.
#pragma once

#include <cstdint>

namespace ripple {

// Time the rising half-cycle needs from its phase angle (asin(V / Vpk)) to
// climb back to V.
double RiseTimeOfAngle(double angle, double f);

// Capacitance (F) that holds the minimum at V: the charge lost over the
// discharge interval Tz + Ta, from the energy balance.
double RequiredCapacitance(double P, double Tz, double Ta, double Vpk, double V);

// A capacitor of Cf farads behind a rectifier of peak Vpk and crest-to-rise
// time Tz, at mains frequency f and load power P.
struct Reservoir {
    double Vpk, f, P, Tz, Cf;
};

// Whether the capacitor holds the minimum at V: Cf >= the required
// capacitance, or the comparison is unordered. When it does, *angle is the
// phase angle asin(V / Vpk).
bool Holds(const Reservoir& r, double V, double* angle);

enum class Verdict {
    Held,      // a candidate of 0 V or more holds: V and angle
    TooSmall,  // a candidate fell below 0 V first
    Endless,   // the subtraction no longer lowers the candidate, which fails
};

struct Minimum {
    Verdict verdict;
    double V;
    double angle;
};

// The first candidate V = Vpk - 0.1 - 0.1 - ... (each subtraction rounded
// in double precision; the peak itself is never a candidate) at which the
// capacitor holds, as trying them one by one finds it.
Minimum FindMinimum(const Reservoir& r);

// Candidate `index` (1 for Vpk - 0.1) of the repeated subtraction, for any
// index up to the first negative candidate's.
double Candidate(double Vpk, uint64_t index);

}  // namespace ripple
