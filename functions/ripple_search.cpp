// The ripple-minimum search of GetVminIc without trying every candidate.
//
// The candidates. 0.1 is the double d = 0x1999999999999A * 2^-56. Take a
// candidate V in the binade [2^e, 2^(e+1)), where doubles are the multiples
// of u = 2^(e-52). While the exact difference V - d stays in that binade,
// the rounded subtraction gives V - s, with s the multiple of u nearest d: V
// is itself a multiple of u, so rounding V - d to the grid is rounding d.
// There is no tie from 0.5 V up (d / u has a set bit below its half-unit
// bit); in [0.25, 0.5) d is an odd multiple of u / 2, so ties to even make
// the step depend on V, and below 0.25 the subtraction is exact. Inside a
// binade the candidates thus form a run V, V - s, V - 2s, ..., each one
// computed exactly as V - j * s (j * s and the difference are multiples of
// u that fit the binade). A run takes every step whose result V - j * s
// lies above 2^e by at least u, where V - d surely stays in the binade too
// (|d - s| <= u / 2); the step after the run, which may cross into the next
// binade down and is rounded on that binade's grid, and every candidate
// below 0.5 V, are made by the plain subtraction. Above 2^50 the step s is
// 0 and the subtraction no longer lowers the candidate; at or below 2^50
// every subtraction lowers it, so a peak's sequence either stays at its
// first candidate for ever or falls strictly until it is negative, through
// at most two runs per binade.
//
// The test. At a candidate V (0 <= V < Vpk) the capacitor holds when
// Cf >= fl((2 * P) * fl(Tz + Ta)) / fl(Vpk * Vpk - V * V), with Ta =
// fl(fl(fl(Asin(fl(V / Vpk))) / 2) / f) / pi). Rounding to nearest is a
// non-decreasing function of the exact value, the arcsine is correctly
// rounded and so non-decreasing, and every operation here is monotone in V
// with the other operand fixed and positive: the numerator is
// non-decreasing in V, the denominator (V * V grows with V >= 0) is
// non-increasing, and a quotient of a non-negative numerator by a positive
// denominator is non-decreasing in the one and non-increasing in the other.
// So the computed required capacitance is a non-decreasing function of V.
// (V * V never rounds above Vpk * Vpk, so the denominator is at least 0;
// where it is 0, next to the peak, the quotient is +inf, which fails. A NaN,
// which holds, comes only from a factor that is 0 at every lower V too: 0 /
// 0 after the numerator has underflowed, or an infinite 2 * P times a zero
// interval; so the capacitor holds at every lower candidate as well.) The
// screen by the arcsine's lower bound only skips candidates that fail
// anyway. As the candidates fall strictly, once the capacitor holds
// at one it holds at every later one, with no tolerance: the test in the
// order of the candidates is exactly monotone, and with the candidates
// below 0 V counted as stopping the search, "the search stops here" is
// false up to one index and true from there on. A bisection between an
// index where it is false and one where it is true, both evaluated by the
// same test, therefore ends on exactly the candidate where the one-by-one
// search stops; the search ends by confirming the two neighbours, the last
// candidate that fails and the first that holds (or is negative).
//
// The search tries the first few candidates one by one, then starts from
// the minimum that the continuous model (solved in floating point with the
// C library, close to the answer but not trusted) predicts, gallops from
// there towards the answer and bisects.
//
// Why each part pays: the one-by-one search makes one test for every 0.1 V
// between the peak and the answer, which for large peaks never ends in
// practice; the exact runs give any candidate from its index, so the search
// can jump; the monotone test lets it bisect and still stop on the very
// candidate the one-by-one search stops on; the first candidates tried one
// by one settle the common case of a large capacitor at once; and the
// model's start, within a candidate or two of the answer for most inputs,
// leaves the gallop and the bisection only a few tests.
#include "ripple_search.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "elementary/elementary.h"

namespace ripple {

double RiseTimeOfAngle(double angle, double f) { return angle / 2 / f / kPi; }

double RequiredCapacitance(double P, double Tz, double Ta, double Vpk, double V) {
    return (2 * P) * (Tz + Ta) / (Vpk * Vpk - V * V);
}

bool Holds(const Reservoir& r, double V, double* angle) {
    const double x = V / r.Vpk;
    // Every step after the arcsine only grows with it, so a lower bound of
    // the arcsine gives a lower bound of the required capacitance: when
    // even that exceeds Cf, the exact value does too and the candidate
    // fails without the exact arcsine.
    if (r.Cf < RequiredCapacitance(r.P, r.Tz, RiseTimeOfAngle(elementary::AsinLowerBound(x), r.f), r.Vpk, V)) {
        return false;
    }
    const double a = elementary::Asin(x);
    if (r.Cf < RequiredCapacitance(r.P, r.Tz, RiseTimeOfAngle(a, r.f), r.Vpk, V)) {
        return false;
    }
    *angle = a;
    return true;
}

namespace {

constexpr double kStep = 0.1;
// 0.1 is kStepSignificand * 2^-56; in units of 2^(e-52) it is
// kStepSignificand / 2^(e+4).
constexpr uint64_t kStepSignificand = 0x1999999999999A;
constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Candidates first .. first + count - 1 are top - j * step, j < count.
struct Run {
    double top;
    double step;
    uint64_t first;
    uint64_t count;
};

double At(const Run& run, uint64_t index) { return run.top - static_cast<double>(index - run.first) * run.step; }
double Last(const Run& run) { return At(run, run.first + run.count - 1); }

// The run that starts at candidate `first`, of value V >= 0.
Run RunFrom(double V, uint64_t first) {
    if (!(V >= 0.5)) {
        return {V, 0, first, 1};  // plain subtraction from here on
    }
    const uint64_t bits = Bits(V);
    const int e = static_cast<int>(bits >> 52) - 1023;
    const uint64_t above = bits & kFractionMask;  // (V - 2^e) / u
    const int shift = e + 4;                      // d / u = kStepSignificand / 2^shift
    // Rounded to the nearest unit; from 0.5 V up there is no tie. Above
    // 2^50 it is 0.
    const uint64_t units = shift > 60 ? 0 : (kStepSignificand + (uint64_t{1} << (shift - 1))) >> shift;
    // Steps that leave V - j * s at least one unit above 2^e.
    const uint64_t steps = (above == 0 || units == 0) ? 0 : (above - 1) / units;
    const double unit = FromBits(static_cast<uint64_t>(e - 52 + 1023) << 52);
    return {V, static_cast<double>(units) * unit, first, steps + 1};
}

// Enough runs for any sequence that falls: at most two per binade from
// 2^50 down to 0.5, then single candidates below 0.5.
constexpr int kMaxRuns = 2 * 52 + 8;

// The candidates of one peak, made run by run as the search reaches them.
struct Candidates {
    Run runs[kMaxRuns];
    int made;
    uint64_t end;     // index of the first negative candidate once made, else 0
};

void Begin(Candidates& c, double V, uint64_t index) {
    c.runs[0] = RunFrom(V, index);
    c.made = 1;
    c.end = 0;
}

// Makes the run after the last one, or records where the candidates end.
// After a falling start below 2^50 every candidate falls and kMaxRuns runs
// reach below 0, so the candidates end only at the first negative one; the
// other two conditions keep the search finite whatever the arithmetic does.
void MakeNext(Candidates& c) {
    const Run& last = c.runs[c.made - 1];
    const double lowest = Last(last);
    const double next = lowest - kStep;
    const uint64_t index = last.first + last.count;
    if (next < 0 || !(next < lowest) || c.made == kMaxRuns) {
        c.end = index;
        return;
    }
    c.runs[c.made++] = RunFrom(next, index);
}

// The run holding candidate `index`, made as needed; null at or past the
// end.
const Run* RunHolding(Candidates& c, uint64_t index) {
    while (index >= c.runs[c.made - 1].first + c.runs[c.made - 1].count) {
        if (c.end != 0) {
            return nullptr;
        }
        MakeNext(c);
    }
    int low = 0, high = c.made - 1;  // the last run starting at or before index
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (c.runs[middle].first <= index) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return &c.runs[low];
}

// The index of the highest candidate at or below V, or of the last
// candidate when all are above V.
uint64_t IndexAtOrBelow(Candidates& c, double V) {
    while (c.end == 0 && !(Last(c.runs[c.made - 1]) <= V)) {
        MakeNext(c);
    }
    for (int i = 0; i < c.made; ++i) {
        const Run& run = c.runs[i];
        if (Last(run) <= V) {
            if (!(V < run.top)) {
                return run.first;
            }
            const double steps = std::ceil((run.top - V) / run.step);
            return run.first + static_cast<uint64_t>(std::fmin(steps, static_cast<double>(run.count - 1)));
        }
    }
    const Run& last = c.runs[c.made - 1];
    return last.first + last.count - 1;
}

// The ripple minimum of the continuous model, Cf * (Vpk^2 - V^2) = 2 * P *
// (Tz + asin(V / Vpk) / (2 * pi * f)), in the phase angle t = asin(V /
// Vpk): F(t) = a * cos(t)^2 - b - c * t falls from F(0) = a - b. Newton's
// method kept inside a bracket of the root. Only a starting point: NaN or
// any other value merely makes the exact search longer.
double ModelMinimum(const Reservoir& r) {
    const double a = r.Cf * r.Vpk * r.Vpk;
    const double b = 2 * r.P * r.Tz;
    const double c = r.P / (kPi * r.f);
    if (!(a > b)) {
        return 0;
    }
    double low = 0;
    double high = std::acos(std::sqrt(b / a));  // F(high) = -c * high <= 0
    double t = high;
    double previousChange = INFINITY;
    for (int i = 0; i < 64; ++i) {
        const double cosine = std::cos(t);
        const double F = a * cosine * cosine - b - c * t;
        if (F > 0) {
            low = t;
        } else if (F < 0) {
            high = t;
        } else {
            break;
        }
        const double next = t - F / (-2 * a * std::sin(t) * cosine - c);
        // Settled at the last bits, or where rounding noise in F keeps the
        // steps from shrinking.
        const double change = std::fabs(next - t);
        if (change <= 0x1p-50 * t || (change < 1e-9 * t && change > previousChange / 2)) {
            break;
        }
        previousChange = change;
        t = next > low && next < high ? next : low + (high - low) / 2;
    }
    return r.Vpk * std::sin(t);
}

// Candidates tried one by one before the model is consulted: a capacitor
// large enough for one of them is common and needs no more.
constexpr uint64_t kLinearStart = 4;

// The leaps of the gallop from the model's start: two single steps, as
// the model is mostly within a candidate or two of the answer, then
// doubling.
uint64_t Leap(int tries) { return tries < 2 ? 1 : uint64_t{1} << (tries < 63 ? tries - 1 : 62); }

}  // namespace

Minimum FindMinimum(const Reservoir& r) {
    Minimum found{Verdict::TooSmall, 0, 0};
    double V = r.Vpk;
    for (uint64_t index = 1; index <= kLinearStart; ++index) {
        const double previous = V;
        V = V - kStep;
        if (V < 0) {
            return found;
        }
        if (Holds(r, V, &found.angle)) {
            found.verdict = Verdict::Held;
            found.V = V;
            return found;
        }
        if (!(V < previous)) {
            // Above 2^50 V, or not a number: every later candidate is this
            // one, which fails.
            found.verdict = Verdict::Endless;
            return found;
        }
    }
    V = V - kStep;
    if (V < 0) {
        return found;
    }

    Candidates candidates;
    Begin(candidates, V, kLinearStart + 1);
    // Known: the search goes on at `failing` and stops at `stopping` (0
    // while none is known).
    uint64_t failing = kLinearStart;
    uint64_t stopping = 0;
    const auto stops = [&](uint64_t index) {
        const Run* run = RunHolding(candidates, index);
        // Past the last candidate the search stops: the capacitor is too small.
        Minimum here{Verdict::TooSmall, 0, 0};
        bool stop = true;
        if (run != nullptr) {
            here.V = At(*run, index);
            stop = Holds(r, here.V, &here.angle);
            here.verdict = Verdict::Held;
        }
        if (stop) {
            stopping = index;
            found = here;
        } else {
            failing = index;
        }
        return stop;
    };

    uint64_t start = IndexAtOrBelow(candidates, ModelMinimum(r));
    if (start <= failing) {
        start = failing + 1;
    }
    if (!stops(start)) {
        for (int tries = 0; !stops(failing + Leap(tries)); ++tries) {
        }
    } else {
        for (int tries = 0; stopping - failing > Leap(tries) && stops(stopping - Leap(tries)); ++tries) {
        }
    }
    while (stopping - failing > 1) {
        stops(failing + (stopping - failing) / 2);
    }
    return found;
}

double Candidate(double Vpk, uint64_t index) {
    const double first = Vpk - kStep;
    if (!(first < Vpk) || first < 0) {
        return first;
    }
    Candidates candidates;
    Begin(candidates, first, 1);
    const Run* run = RunHolding(candidates, index);
    if (run == nullptr) {
        const Run& last = candidates.runs[candidates.made - 1];
        return Last(last) - kStep;
    }
    return At(*run, index);
}

}  // namespace ripple
