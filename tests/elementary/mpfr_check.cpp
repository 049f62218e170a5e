// Checks the add-in's elementary functions against MPFR: every result on
// random arguments over the worksheet functions' ranges and over each
// function's whole domain, and on known hard-to-round arguments, must be
// MPFR's correctly rounded double, bit for bit; and every fast-path
// evaluation must lie within its stated error bound of the exact value
// (computed with 300 bits), which is what makes its rounding test sound.
// The double-double and the exact stages are also checked on their own:
// whatever rounding the double-double stage claims to be certain of must be
// MPFR's, and it must decide all but a few random arguments.
// Prints the counts and the largest error seen as a share of the bound;
// exits 1 on any difference.
//
//   elementary_mpfr_check [ARGUMENTS_PER_RANGE]     (default 20000)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <mpfr.h>

#include "elementary/elementary.h"
#include "elementary/exact.h"
#include "elementary/fast.h"
#include "elementary/slow.h"
#include "hard_cases.h"

namespace {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR's value of f rounded once to a double, subnormals included.
double Rounded(MpfrUnary f, double x) {
    // Works at 53 bits, a double's precision, and takes the rounding in three steps: the function
    // itself, the clamp to the double's exponent range, then the shorter significand of a
    // subnormal. It relies on the exponent limits that main sets before the first check.
    mpfr_t a, y;
    // The argument list is variadic and ends at a null pointer, which has to be cast so that it is
    // passed with the pointer type MPFR reads.
    mpfr_inits2(53, a, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    // t tells on which side of the exact value y was rounded. mpfr_subnormalize needs it: a value
    // just below a midpoint of the subnormal grid may round up onto that midpoint at 53 bits, and
    // rounding it again without t could pick the wrong neighbour.
    const int t = f(y, a, MPFR_RNDN);
    mpfr_subnormalize(y, mpfr_check_range(y, t, MPFR_RNDN), MPFR_RNDN);
    // Exact by now: y already has the precision and exponent of a double, so this conversion adds
    // no second rounding.
    const double r = mpfr_get_d(y, MPFR_RNDN);
    mpfr_clears(a, y, static_cast<mpfr_ptr>(nullptr));
    return r;
}

// The same steps as in Rounded for two arguments. It also serves directly as the expected value of
// both pow stages at the end of main.
double RoundedPow(double x, double e) {
    mpfr_t a, b, y;
    mpfr_inits2(53, a, b, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, e, MPFR_RNDN);
    const int t = mpfr_pow(y, a, b, MPFR_RNDN);
    mpfr_subnormalize(y, mpfr_check_range(y, t, MPFR_RNDN), MPFR_RNDN);
    const double r = mpfr_get_d(y, MPFR_RNDN);
    mpfr_clears(a, b, y, static_cast<mpfr_ptr>(nullptr));
    return r;
}

// |approximation - exact| / bound, the exact value given in 300 bits.
double ShareOfBound(const elementary::fast::Approximation& a, mpfr_srcptr exact) {
    // A share of 0 leaves the tally's worst share as it is, so such an argument counts only
    // through its final result.
    if (std::isinf(a.error)) return 0;  // the fast path does not apply
    mpfr_t v, d;
    mpfr_inits2(300, v, d, static_cast<mpfr_ptr>(nullptr));
    // The approximation stands for (hi + lo) * scale. The sum is formed at 300 bits because in a
    // double lo would largely be rounded away.
    mpfr_set_d(v, a.hi, MPFR_RNDN);
    mpfr_add_d(v, v, a.lo, MPFR_RNDN);
    mpfr_mul_d(v, v, a.scale, MPFR_RNDN);
    mpfr_sub(d, v, exact, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    // The error is stated before scaling, so the bound is scaled as well. With error 1e-20 and
    // scale 4 the bound is 4e-20, and a difference of 2e-20 gives a share of 0.5.
    mpfr_div_d(d, d, a.error * a.scale, MPFR_RNDN);
    const double share = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clears(v, d, static_cast<mpfr_ptr>(nullptr));
    return share;
}

// x must be the argument the approximation was computed from, after any folding by a domain
// function. It converts to 300 bits exactly, so the reference differs from the true value only by
// its own 300-bit rounding.
double UnaryShare(MpfrUnary f, double x, const elementary::fast::Approximation& a) {
    mpfr_t ax, e;
    mpfr_inits2(300, ax, e, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(ax, x, MPFR_RNDN);
    f(e, ax, MPFR_RNDN);
    const double share = ShareOfBound(a, e);
    mpfr_clears(ax, e, static_cast<mpfr_ptr>(nullptr));
    return share;
}

double PowShare(double x, double y, const elementary::fast::Approximation& a) {
    mpfr_t ax, ay, e;
    mpfr_inits2(300, ax, ay, e, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(ax, x, MPFR_RNDN);
    mpfr_set_d(ay, y, MPFR_RNDN);
    mpfr_pow(e, ax, ay, MPFR_RNDN);
    const double share = ShareOfBound(a, e);
    mpfr_clears(ax, ay, e, static_cast<mpfr_ptr>(nullptr));
    return share;
}

// Compares bytes because == would take -0 and +0 for equal, and the sign of a zero result counts
// here. Any NaN matches any other, whatever its payload.
bool Same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// wrong counts every difference, also those no longer printed; worstShare must stay below 1 for
// the check to pass.
struct Tally {
    long checked = 0;
    long wrong = 0;
    double worstShare = 0;
};

// The fixed seed makes a run repeatable with the same argument count and standard library. All
// draws share this one sequence, so adding, removing or reordering a check changes the arguments
// of those after it.
std::mt19937_64 generator(20240601);

double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(generator); }

// A double of random bits: random sign, exponent and significand.
double AnyFinite() {
    // Draws again on an infinity or NaN, the one exponent pattern in 2048 with all bits set. Zeros
    // and subnormals are kept, and every other exponent is equally likely, so tiny and huge values
    // are as common as ordinary ones.
    for (;;) {
        const std::uint64_t bits = generator();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) return x;
    }
}

// Both limits must be positive. Each decade gets an equal share: from 1e-16 to 1e-2 each of the 14
// decades receives about one draw in 14.
double LogUniform(double lo, double hi) { return std::exp(Uniform(std::log(lo), std::log(hi))); }

void Report(const char* what, const Tally& t, bool& ok) {
    std::printf("%-34s %8ld checked, %ld wrong, largest fast-path error %.3f of its bound\n", what, t.checked,
                t.wrong, t.worstShare);
    // ok is only ever cleared, so one failed check fails the run while the later ones still
    // execute and report.
    if (t.wrong != 0 || t.worstShare >= 1) ok = false;
}

// Checks two things for each argument: the final result of own against MPFR's double, and, where
// fastDomain does not answer NaN, the fast path's error against its own bound.
void CheckUnary(const char* what, double (*own)(double), MpfrUnary reference,
                elementary::fast::Approximation (*approximation)(double), double (*fastDomain)(double),
                const std::vector<double>& args, bool& ok) {
    Tally t;
    for (double x : args) {
        ++t.checked;
        const double got = own(x);
        const double expected = Rounded(reference, x);
        if (!Same(got, expected)) {
            // The increment sits inside the test so that every difference is counted but only the
            // first five are printed.
            if (++t.wrong <= 5) std::printf("  %s(%.17g) gave %.17g, expected %.17g\n", what, x, got, expected);
        }
        // From here on the argument is z, not x: the reference has to be taken at the value the
        // approximation was given, which for asin is |x|.
        const double z = fastDomain(x);
        if (!std::isnan(z)) {
            const double share = UnaryShare(reference, z, approximation(z));
            if (share > t.worstShare) t.worstShare = share;
            if (share >= 1) std::printf("  %s(%.17g): fast path outside its bound (%.3f)\n", what, z, share);
        }
    }
    Report(what, t, ok);
}

double NaNValue() { return std::nan(""); }

// The argument the fast path sees, or NaN where it is not taken.
double SinDomain(double x) { return std::isfinite(x) && std::fabs(x) >= 0x1p-26 ? x : NaNValue(); }
// Folds the sign away: for -0.5 the fast path is measured at 0.5, against asin(0.5). The sign of
// the final result is still covered by the comparison at x itself.
double AsinDomain(double x) {
    const double z = std::fabs(x);
    return z >= 0x1p-26 && z <= 1 ? z : NaNValue();
}
// A NaN fails x > 0 and is left out with zero, the negatives and infinity; positive subnormals
// stay in.
double LogDomain(double x) { return x > 0 && std::isfinite(x) ? x : NaNValue(); }
double ExpDomain(double x) { return std::isfinite(x) ? x : NaNValue(); }

int mpfr_log_(mpfr_ptr y, mpfr_srcptr x, mpfr_rnd_t r) { return mpfr_log(y, x, r); }

template <std::size_t N>
std::vector<double> Arguments(const hard_cases::Unary (&cases)[N]) {
    std::vector<double> v;
    for (const auto& c : cases) v.push_back(c.x);
    return v;
}

std::vector<double> Draw(int count, const std::function<double()>& draw) {
    std::vector<double> v(count);
    for (double& x : v) x = draw();
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0: the random ranges are then empty, while the hard cases
    // still run.
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    // MPFR's significands lie in [1/2, 1), so the smallest subnormal, 2^-1074, is 1/2 * 2^-1073
    // and the largest double lies just below 2^1024. mpfr_check_range and mpfr_subnormalize in
    // Rounded and RoundedPow work from these limits.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    bool ok = true;
    using elementary::fast::AsinApproximation;
    using elementary::fast::ExpApproximation;
    using elementary::fast::LogApproximation;
    using elementary::fast::SinApproximation;

    const double pi = 3.141592653589793;
    auto sin = [&](const char* what, const std::vector<double>& v) {
        CheckUnary(what, elementary::Sin, mpfr_sin, SinApproximation, SinDomain, v, ok);
    };
    sin("sin, angles of 0..360 degrees", Draw(n, [&] { return (pi * Uniform(0, 360)) / 180; }));
    sin("sin, |x| < 1e6", Draw(n, [&] { return Uniform(-1e6, 1e6); }));
    sin("sin, 1e7..1e300 degrees", Draw(n, [&] { return (pi * LogUniform(1e7, 1e300)) / 180; }));
    sin("sin, any double", Draw(n, AnyFinite));
    sin("sin, hard cases", Arguments(hard_cases::kSin));
    sin("sin, large hard cases", Arguments(hard_cases::kSinLarge));
    // Arguments a relative 1e-12 or less from k * pi/128: k = 64 lands beside pi/2 and k = 128
    // beside pi, where the sine almost vanishes and its relative accuracy is hardest to keep.
    sin("sin, near multiples of pi/128", Draw(n, [&] {
            return std::floor(Uniform(-1e5, 1e5)) * (pi / 128) * (1 + Uniform(-1e-12, 1e-12));
        }));

    auto asin = [&](const char* what, const std::vector<double>& v) {
        CheckUnary(what, elementary::Asin, mpfr_asin, AsinApproximation, AsinDomain, v, ok);
    };
    asin("asin, hard cases", Arguments(hard_cases::kAsin));
    asin("asin, 0..1", Draw(n, [&] { return Uniform(0, 1); }));
    asin("asin, -1..1", Draw(n, [&] { return Uniform(-1, 1); }));
    // Doubles just below 1 are about 1.1e-16 apart, so even the smallest offset, 1e-16, gives the
    // neighbour of 1 and not 1 itself.
    asin("asin, near 1", Draw(n, [&] { return 1 - LogUniform(1e-16, 1e-2); }));
    // Below 2^-26, about 1.5e-8, AsinDomain answers NaN, so most of these arguments check the
    // final result only.
    asin("asin, small", Draw(n, [&] { return LogUniform(1e-300, 1e-2); }));

    auto log = [&](const char* what, const std::vector<double>& v) {
        CheckUnary(what, elementary::Log, mpfr_log_, LogApproximation, LogDomain, v, ok);
    };
    log("log, hard cases", Arguments(hard_cases::kLog));
    log("log, 0.001..100", Draw(n, [&] { return Uniform(0.001, 100); }));
    log("log, 0..1 ratios", Draw(n, [&] { return Uniform(0, 1); }));
    log("log, near 1", Draw(n, [&] { return 1 + (Uniform(0, 1) < 0.5 ? -1 : 1) * LogUniform(1e-16, 1e-2); }));
    log("log, any positive double", Draw(n, [&] { return std::fabs(AnyFinite()); }));

    auto exp = [&](const char* what, const std::vector<double>& v) {
        CheckUnary(what, elementary::Exp, mpfr_exp, ExpApproximation, ExpDomain, v, ok);
    };
    exp("exp, hard cases", Arguments(hard_cases::kExp));
    exp("exp, -20..20", Draw(n, [&] { return Uniform(-20, 20); }));
    // Goes past both ends on purpose of range: below about -745.13 the result rounds to 0, and
    // above about 709.78 it overflows to infinity.
    exp("exp, -746..710", Draw(n, [&] { return Uniform(-746, 710); }));
    exp("exp, small", Draw(n, [&] { return (Uniform(0, 1) < 0.5 ? -1 : 1) * LogUniform(1e-20, 1e-2); }));

    // The two-argument counterpart of CheckUnary. draw must set both x and y, which start
    // uninitialized.
    auto pow = [&](const char* what, int count, const std::function<void(double&, double&)>& draw) {
        Tally t;
        for (int i = 0; i < count; ++i) {
            double x, y;
            draw(x, y);
            ++t.checked;
            const double got = elementary::Pow(x, y);
            const double expected = RoundedPow(x, y);
            if (!Same(got, expected) && ++t.wrong <= 5)
                std::printf("  pow(%.17g, %.17g) gave %.17g, expected %.17g\n", x, y, got, expected);
            // Negative and zero bases, which the integer exponent range can draw, are compared by
            // their result alone.
            if (x > 0 && std::isfinite(x) && std::isfinite(y)) {
                const double share = PowShare(x, y, elementary::fast::PowApproximation(x, y));
                if (share > t.worstShare) t.worstShare = share;
            }
        }
        Report(what, t, ok);
    };
    {
        // pow calls draw exactly count times, so i, advanced once a call, stays within the table.
        std::size_t i = 0;
        pow("pow, hard cases", static_cast<int>(std::size(hard_cases::kPow)), [&](double& x, double& y) {
            x = hard_cases::kPow[i].x;
            y = hard_cases::kPow[i].y;
            ++i;
        });
    }
    pow("pow, 0.01..1000 ^ -3..3", n, [&](double& x, double& y) {
        x = Uniform(0.01, 1000);
        y = Uniform(-3, 3);
    });
    pow("pow, 2 ^ -10..10 and 10 ^ -3..3", n, [&](double& x, double& y) {
        const bool two = Uniform(0, 1) < 0.5;
        x = two ? 2 : 10;
        y = two ? Uniform(-10, 10) : Uniform(-3, 3);
    });
    // A tiny error in log(x) is multiplied by y here: 1.000001 ^ 1e8 is about e^100, or 2.7e43.
    pow("pow, near 1 ^ large", n, [&](double& x, double& y) {
        x = 1 + Uniform(-1e-6, 1e-6);
        y = Uniform(-1e8, 1e8);
    });
    pow("pow, results over the whole range", n, [&](double& x, double& y) {
        x = LogUniform(1e-300, 1e300);
        // Makes x^y equal to e^t for a t drawn from -740..705, so results reach from subnormals
        // nearly to the largest double without overflowing. For x = 10, t = 230.26 gives y = 100.
        y = Uniform(-740, 705) / std::log(x);
    });
    pow("pow, integer exponents", n, [&](double& x, double& y) {
        x = Uniform(-100, 100);
        // Whole exponents from -40 to 39, because a negative base has a real power only for these:
        // (-2)^3 is -8.
        y = std::floor(Uniform(-40, 40));
    });
    // The double-double and the exact stage each on its own, on arguments
    // over each function's whole domain: every result a stage gives is
    // MPFR's. The double-double stage may leave an argument to the exact one,
    // at most one random argument in a thousand; the exact stage decides all.
    using Stage = std::function<bool(double x, double y, double& result)>;
    // Runs one stage by itself. own returns false when it cannot decide, and its result is then
    // not read. No error bound is measured, so Report shows a share of 0 for these lines.
    auto stage = [&](const std::string& what, const Stage& own, const std::function<double(double, double)>& expected,
                     int count, const std::function<void(double&, double&)>& draw) {
        Tally t;
        long undecided = 0;
        for (int i = 0; i < count; ++i) {
            // y starts at 0 because the one-argument draws set only x, yet y is still passed on
            // and printed.
            double x, y = 0;
            draw(x, y);
            ++t.checked;
            double got;
            if (!own(x, y, got)) {
                ++undecided;
                continue;
            }
            const double e = expected(x, y);
            if (!Same(got, e) && ++t.wrong <= 5)
                std::printf("  %s at %.17g, %.17g gave %.17g, expected %.17g\n", what.c_str(), x, y, got, e);
        }
        // Whole-number form of one in a thousand: of 20000 arguments 20 may stay undecided and 21
        // fail; below 1000 arguments a single one fails.
        if (undecided * 1000 > t.checked) {
            std::printf("  %s left %ld of %ld arguments undecided\n", what.c_str(), undecided,
                        static_cast<long>(t.checked));
            ++t.wrong;
        }
        Report(what.c_str(), t, ok);
    };
    const struct {
        const char* name;
        double (*exact)(double);
        bool (*slow)(double, double&);
        MpfrUnary reference;
        std::function<double()> draw;
    } unary[] = {
        {"sin, |x| < 1e6", elementary::exact::Sin, elementary::slow::Sin, mpfr_sin, [&] { return Uniform(-1e6, 1e6); }},
        {"sin, any double", elementary::exact::Sin, elementary::slow::Sin, mpfr_sin,
         [&] {
             const double x = AnyFinite();
             // Replaces arguments under 2^-26, the limit SinDomain uses too, so neither stage is
             // asked about them.
             return std::fabs(x) < 0x1p-26 ? 1.0 : x;
         }},
        {"asin", elementary::exact::Asin, elementary::slow::Asin, mpfr_asin,
         [&] { return Uniform(0, 1) < 0.5 ? Uniform(0x1p-26, 1) : 1 - LogUniform(1e-16, 0.5); }},
        {"log", elementary::exact::Log, elementary::slow::Log, mpfr_log_,
         [&] {
             const double x = std::fabs(AnyFinite());
             // AnyFinite can return a zero, whose logarithm is not finite; 1.0 takes its place.
             return x == 0 ? 1.0 : x;
         }},
        {"exp", elementary::exact::Exp, elementary::slow::Exp, mpfr_exp, [&] { return Uniform(-745.9, 709.7); }},
    };
    // The exact stage takes microseconds: fewer arguments.
    const int m = n / 20 + 1;
    for (const auto& f : unary) {
        const auto expected = [&](double x, double) { return Rounded(f.reference, x); };
        const auto draw = [&](double& x, double&) { x = f.draw(); };
        // The comma expression stores the result and answers true, so the exact stage never counts
        // as undecided.
        stage(std::string("exact stage: ") + f.name,
              [&](double x, double, double& r) { return r = f.exact(x), true; }, expected, m, draw);
        stage(std::string("double-double stage: ") + f.name,
              [&](double x, double, double& r) { return f.slow(x, r); }, expected, n, draw);
    }
    const auto powers = [&](double& x, double& y) {
        x = LogUniform(1e-300, 1e300);
        y = Uniform(-740, 705) / std::log(x);
    };
    stage("exact stage: pow", [](double x, double y, double& r) { return r = elementary::exact::Pow(x, y), true; },
          RoundedPow, m, powers);
    stage("double-double stage: pow", [](double x, double y, double& r) { return elementary::slow::Pow(x, y, r); },
          RoundedPow, n, powers);
    std::printf(ok ? "elementary_mpfr_check: every result matches\n" : "elementary_mpfr_check: FAILED\n");
    return ok ? 0 : 1;
}
