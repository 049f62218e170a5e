// The elementary functions give the double nearest the exact value (ties to
// even) on every target: the expected values below are the exact results
// rounded once, compared bit for bit, the sign of zero included.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "../elementary/hard_cases.h"
#include "constants.h"
#include "elementary/exact.h"
#include "elementary/elementary.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, or both NaN.
bool SameDouble(double a, double b) {
    // NaNs are matched by kind, since their sign and payload bits may differ. Comparing bytes
    // tells 0.0 from -0.0, which == would call equal.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A double in hexadecimal, every bit shown.
std::string Bits(double x) {
    // Pi, for instance, prints as 0x1.921fb54442d18p+1, so two neighbouring doubles differ visibly
    // in a failure message.
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

using hard_cases::Unary;

// A wrong case does not stop the loop, so one run reports each failing row with its argument and
// both results.
void ExpectUnary(const char* name, double (*f)(double), const Unary* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const double got = f(cases[i].x);
        EXPECT_TRUE(SameDouble(got, cases[i].expected))
            << name << "(" << Bits(cases[i].x) << ") gave " << Bits(got)
            << ", expected " << Bits(cases[i].expected);
    }
}

TEST(ElementarySin, IsCorrectlyRoundedNearMultiplesOfPi) {
    // For a tiny d, sin(pi + d) is -d, so the first row shows that kPi lies about 6.98e-15 above
    // pi. Twice kPi gives +2d, three times -3d and twenty times +20d. At 1000 * kPi the rounding
    // of the product itself shows: 6.95e-12, not 6.98e-12. The double 3.141592653589793 lies
    // 1.22e-16 below pi, hence its positive sine. Nearly all leading digits cancel in these rows,
    // so a reduction with pi held as a single double would fail them.
    const Unary cases[] = {
        {kPi, -6.982962677686267e-15},
        {-kPi, 6.982962677686267e-15},
        {2 * kPi, 1.3965925355372533e-14},
        {(kPi * 540) / 180, -2.09488880330588e-14},
        {(kPi * 3600) / 180, 1.3965925355372533e-13},
        {1000 * kPi, 6.9545409682558625e-12},
        {3.141592653589793, 1.2246467991473532e-16},
        // A result next to a tie between two doubles.
        {832.53735320129522, -0.01529940307749677},
    };
    ExpectUnary("Sin", elementary::Sin, cases, std::size(cases));
}

TEST(ElementarySin, IsCorrectlyRounded) {
    // For 1e-300 and 1e-09 the cubic term is far below half a unit in the last place, so the sine
    // is the argument itself. The double nearest pi/2 gives exactly 1.0, and -0.0 has to keep its
    // sign. An infinity has no sine and gives NaN.
    const Unary cases[] = {
        {0.0, 0.0},
        {-0.0, -0.0},
        {1e-300, 1e-300},
        {1e-09, 1e-09},
        {0.5, 0.479425538604203},
        {1.0, 0.8414709848078965},
        {-1.0, -0.8414709848078965},
        {1.5707963267948966, 1.0},
        {2.0, 0.9092974268256817},
        {3.0, 0.1411200080598672},
        {10.0, -0.5440211108893698},
        {100.0, -0.5063656411097588},
        {12345.678, -0.7040813137533816},
        {100000.0, 0.03574879797201651},
        {999999.5, -0.756251087561678},
        {kInf, kNaN},
        {-kInf, kNaN},
        {kNaN, kNaN},
    };
    ExpectUnary("Sin", elementary::Sin, cases, std::size(cases));
}

TEST(ElementaryAsin, IsCorrectlyRounded) {
    // Close to 1 the curve is steep: one step down from 1.0, about 1.1e-16, lowers the result by
    // about 1.5e-8. One step above 1, or below -1, is already outside the domain and gives NaN.
    const Unary cases[] = {
        {0.0, 0.0},
        {-0.0, -0.0},
        {1e-300, 1e-300},
        {1e-09, 1e-09},
        {0.1, 0.1001674211615598},
        {0.25, 0.25268025514207865},
        {0.5, 0.5235987755982989},
        {-0.5, -0.5235987755982989},
        {0.5000000000000001, 0.523598775598299},
        {0.7, 0.775397496610753},
        {0.9, 1.1197695149986342},
        {0.999999, 1.5693821131146521},
        {0.9999999999999999, 1.5707963118937354},
        {1.0, 1.5707963267948966},
        {-1.0, -1.5707963267948966},
        {0.7071067811865475, 0.7853981633974482},
        {1.0000000000000002, kNaN},
        {-1.0000000000000002, kNaN},
        {kInf, kNaN},
        {kNaN, kNaN},
    };
    ExpectUnary("Asin", elementary::Asin, cases, std::size(cases));
}

TEST(ElementaryLog, IsCorrectlyRounded) {
    // Next to 1 the second term of the series decides the last bit: log(1 + 2^-52) is about 2^-52
    // - 2^-105, which is the double just below 2^-52. 1e-310 and 5e-324 are subnormal; the latter
    // is 2^-1074, whose logarithm is -1074 * ln 2, or -744.44. Both zeros give minus infinity,
    // while a negative number gives NaN.
    const Unary cases[] = {
        {1.0, 0.0},
        {2.0, 0.6931471805599453},
        {10.0, 2.302585092994046},
        {0.5, -0.6931471805599453},
        {0.1, -2.3025850929940455},
        {1.0000000000000002, 2.2204460492503128e-16},
        {0.9999999999999999, -1.1102230246251565e-16},
        {2.718281828459045, 1.0},
        {1e-310, -713.8013788281542},
        {5e-324, -744.4400719213812},
        {1.7976931348623157e+308, 709.782712893384},
        {1000.0, 6.907755278982137},
        {0.725, -0.32158362412746233},
        {0.0, -kInf},
        {-0.0, -kInf},
        {-1.0, kNaN},
        {kInf, kInf},
        {kNaN, kNaN},
    };
    ExpectUnary("Log", elementary::Log, cases, std::size(cases));
}

TEST(ElementaryExp, IsCorrectlyRounded) {
    // The rows close in on both ends of the range. 709.782712893384 is still finite and 709.79
    // overflows to infinity. Below, the result rounds to zero once it falls under half of the
    // smallest double, 2^-1075, which is reached near -745.1332: -745.13321910194 still gives
    // 5e-324 and -745.14 gives 0. The argument 2.302585092994046 lies slightly above ln 10, so its
    // result is the double after 10.
    const Unary cases[] = {
        {0.0, 1.0},
        {-0.0, 1.0},
        {1e-20, 1.0},
        {1.0, 2.718281828459045},
        {-1.0, 0.36787944117144233},
        {0.5, 1.6487212707001282},
        {2.302585092994046, 10.000000000000002},
        {100.0, 2.6881171418161356e+43},
        {709.78, 1.7928227943945155e+308},
        {709.782712893384, 1.7976931348622732e+308},
        {-708.5, 2.006132305331306e-308},
        {-745.1, 5e-324},
        {-745.13321910194, 5e-324},
        {-20.0, 2.061153622438558e-09},
        {709.79, kInf},
        {-745.14, 0.0},
        {-1000.0, 0.0},
        {kInf, kInf},
        {-kInf, 0.0},
        {kNaN, kNaN},
    };
    ExpectUnary("Exp", elementary::Exp, cases, std::size(cases));
}

TEST(ElementaryPow, IsCorrectlyRoundedAndExactWhereTheResultIsADouble) {
    // Results that are doubles must come out exactly, up to 1e+22, the largest power of ten a
    // double holds. 1.1 squared gives 1.2100000000000002 because the double 1.1 is a little more
    // than 1.1. An odd whole exponent keeps the sign of the base, even for zeros and infinities:
    // -0.0 to the -1 is minus infinity, to the -2 plus infinity. 2 to the -1075 lies halfway
    // between 0 and the smallest double, and the tie goes to the even one, 0.
    const struct {
        double base;
        double exponent;
        double expected;
    } cases[] = {
        {10.0, 3.0, 1000.0},
        {10.0, 22.0, 1e+22},
        {10.0, 0.0, 1.0},
        {10.0, 4.0, 10000.0},
        {10.0, -1.0, 0.1},
        {10.0, -2.0, 0.01},
        {2.0, -1074.0, 5e-324},
        {2.0, 1023.0, 8.98846567431158e+307},
        {2.0, 10.0, 1024.0},
        {2.0, 0.5, 1.4142135623730951},
        {9.0, 0.5, 3.0},
        {1.1, 2.0, 1.2100000000000002},
        {-2.0, 3.0, -8.0},
        {-2.0, 2.0, 4.0},
        {-1.5, -3.0, -0.2962962962962963},
        {230.0, 0.725, 51.552850201293175},
        {3.7, 0.44, 1.7783152736684076},
        {12.5, -0.8, 0.13257816069359946},
        {10.0, 0.0375, 1.0901844923851276},
        {10.0, 0.25, 1.7782794100389228},
        {0.3, 150.5, 2.026510392709005e-79},
        {1.0000001, 10000000.0, 2.7182816941320818},
        // Special values, as the C library's pow.
        {kNaN, 0.0, 1.0},
        {1.0, kNaN, 1.0},
        {kNaN, 1.0, kNaN},
        {2.0, kNaN, kNaN},
        {-2.0, 0.5, kNaN},
        {0.0, -1.0, kInf},
        {-0.0, -1.0, -kInf},
        {-0.0, -2.0, kInf},
        {-0.0, 3.0, -0.0},
        {-0.0, 0.5, 0.0},
        {-kInf, 3.0, -kInf},
        {-kInf, -3.0, -0.0},
        {-kInf, 0.5, kInf},
        {kInf, -1.0, 0.0},
        {-1.0, kInf, 1.0},
        {0.5, kInf, 0.0},
        {0.5, -kInf, kInf},
        {2.0, -kInf, 0.0},
        {2.0, 1024.0, kInf},
        {2.0, -1075.0, 0.0},
        {-2.0, 1025.0, -kInf},
    };
    // Pow takes two arguments and so cannot go through ExpectUnary, but the comparison is the
    // same.
    for (const auto& c : cases) {
        const double got = elementary::Pow(c.base, c.exponent);
        EXPECT_TRUE(SameDouble(got, c.expected))
            << "Pow(" << Bits(c.base) << ", " << Bits(c.exponent) << ") gave "
            << Bits(got) << ", expected " << Bits(c.expected);
    }
}

TEST(ElementaryFunctions, AreCorrectlyRoundedNextToTies) {
    // Next to a tie a tiny error in the computed value changes which double is nearest, so these
    // rows catch errors that ordinary arguments would hide.
    ExpectUnary("Exp", elementary::Exp, hard_cases::kExp, std::size(hard_cases::kExp));
    ExpectUnary("Log", elementary::Log, hard_cases::kLog, std::size(hard_cases::kLog));
    ExpectUnary("Sin", elementary::Sin, hard_cases::kSin, std::size(hard_cases::kSin));
    ExpectUnary("Asin", elementary::Asin, hard_cases::kAsin, std::size(hard_cases::kAsin));
    for (const auto& c : hard_cases::kPow) {
        const double got = elementary::Pow(c.x, c.y);
        EXPECT_TRUE(SameDouble(got, c.expected))
            << "Pow(" << Bits(c.x) << ", " << Bits(c.y) << ") gave "
            << Bits(got) << ", expected " << Bits(c.expected);
    }
}

// Beyond a million radians the reduction uses the bits of 2/pi: the same
// bits on every target, as STB and SQ give for angles of millions of
// degrees and more.
TEST(ElementarySin, IsCorrectlyRoundedForArgumentsOfAnySize) {
    // The argument counts as the exact value its bits hold, though doubles just below a million
    // are already about 1.2e-10 apart.
    ExpectUnary("Sin", elementary::Sin, hard_cases::kSinLarge, std::size(hard_cases::kSinLarge));
}

// The last stage on its own, which random arguments almost never reach:
// the same hard cases through the fixed-point evaluation.
TEST(ElementaryExactStage, IsCorrectlyRoundedNextToTies) {
    // The tables are those the public functions are tested with above. A row that fails there but
    // passes here points to the steps before this last stage.
    ExpectUnary("exact::Exp", elementary::exact::Exp, hard_cases::kExp, std::size(hard_cases::kExp));
    ExpectUnary("exact::Log", elementary::exact::Log, hard_cases::kLog, std::size(hard_cases::kLog));
    ExpectUnary("exact::Sin", elementary::exact::Sin, hard_cases::kSin, std::size(hard_cases::kSin));
    ExpectUnary("exact::Sin", elementary::exact::Sin, hard_cases::kSinLarge, std::size(hard_cases::kSinLarge));
    ExpectUnary("exact::Asin", elementary::exact::Asin, hard_cases::kAsin, std::size(hard_cases::kAsin));
    for (const auto& c : hard_cases::kPow) {
        // Rows with a negative base are still checked through elementary::Pow in the test of ties
        // above.
        if (c.x < 0) continue;  // the sign is the caller's
        EXPECT_TRUE(SameDouble(elementary::exact::Pow(c.x, c.y), c.expected))
            << "exact::Pow(" << Bits(c.x) << ", " << Bits(c.y) << ")";
    }
}

}  // namespace
