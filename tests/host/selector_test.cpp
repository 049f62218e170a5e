// Selector (H) arguments as Excel converts them: a number rounded half away
// from zero, exactly and with the same bits on every target, then taken as
// an unsigned 16-bit integer; one outside 0..65535 answers #NUM! without
// calling the function.
#include <cmath>
#include <limits>
#include <vector>

#include "conversions.h"
#include "module_fixture.h"

namespace host_tests {
namespace {

using vhost::Value;

TEST(SelectorRounding, HalvesGoAwayFromZeroAndEverythingElseToTheNearest) {
    const double below = std::nextafter(0.5, 0.0);  // 0.49999999999999994
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        double rounded;
    } cases[] = {
        {0, 0},
        {below, 0},
        {0.5, 1},
        {std::nextafter(0.5, 1.0), 1},
        {-below, 0},
        {-0.5, -1},
        {1.5, 2},
        {std::nextafter(1.5, 0.0), 1},
        {2.5, 3},
        {-2.5, -3},
        {std::nextafter(-2.5, 0.0), -2},
        {65535.5, 65536},
        {std::nextafter(65535.5, 0.0), 65535},
        // Halves near 2^52, where the fraction is the last bit.
        {4503599627370495.5, 4503599627370496.0},
        {-4503599627370495.5, -4503599627370496.0},
        {4503599627370494.5, 4503599627370495.0},
        // From 2^52 on every double is whole.
        {4503599627370497.0, 4503599627370497.0},
        {1e300, 1e300},
        {-1e300, -1e300},
        {inf, inf},
        {-inf, -inf},
        {5e-324, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vhost::RoundHalfAway(c.x), c.rounded) << c.x;
    EXPECT_TRUE(std::isnan(vhost::RoundHalfAway(std::numeric_limits<double>::quiet_NaN())));
}

Value Num(double x) { return Value::Number(x); }

// GetCin's rec_mode: 0 is half-wave rectification, anything else full-wave.
TEST_F(OpenModule, SelectorsThatAreNotWholeNumbersSelectAsTheirRoundedValue) {
    const auto getCin = [&](const Value& selector) {
        return host.Call(u"GetCin", {Num(220), Num(50), Num(10), Num(250), selector});
    };
    const Value halfWave = getCin(Num(0));
    const Value fullWave = getCin(Num(1));
    ASSERT_EQ(halfWave, Num(10.62831044967909));
    ASSERT_EQ(fullWave, Num(4.784569986912506));
    const double below = std::nextafter(0.5, 0.0);
    const struct {
        Value selector;
        Value expected;
    } cases[] = {
        {Num(below), halfWave},
        {Num(-below), halfWave},
        {Num(0.5), fullWave},
        {Num(std::nextafter(0.5, 1.0)), fullWave},
        {Num(1.4999999999999998), fullWave},
        {Num(65535.49999999999), fullWave},
        {Num(-0.5), Value::Error(xlerrNum)},
        {Num(65535.5), Value::Error(xlerrNum)},
        {Num(1e300), Value::Error(xlerrNum)},
        {Num(-1e300), Value::Error(xlerrNum)},
        {Value::Text(u"0.49999999999999994"), halfWave},
        {Value::Text(u" 0.5 "), fullWave},
        {Value::Boolean(true), fullWave},
        {Value::Boolean(false), halfWave},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getCin(c.selector), c.expected) << c.selector.number << " " << U8(c.selector.text);
    }
}

}  // namespace
}  // namespace host_tests
