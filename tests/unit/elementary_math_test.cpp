// The sine near non-zero multiples of pi, where the result is small and
// must still be right to its last bit on every target: the expected values
// are the correctly rounded sines of the exact arguments.
#include <cstring>

#include <gtest/gtest.h>

#include "constants.h"
#include "elementary_math.h"

namespace {

TEST(ElementarySin, IsCorrectlyRoundedNearMultiplesOfPi) {
    const struct {
        double x;
        double sine;
    } cases[] = {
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
    for (const auto& c : cases) {
        const double got = elementary::Sin(c.x);
        EXPECT_EQ(std::memcmp(&got, &c.sine, sizeof got), 0)
            << "sin(" << testing::PrintToString(c.x) << ") gave " << testing::PrintToString(got);
    }
}

}  // namespace
