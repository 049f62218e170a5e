// Inductance of LNK buck and buck-boost switchers.
#include <limits>

#include <gtest/gtest.h>

#include "exports.h"
#include "functions_test_support.h"

namespace {

using function_tests::ExpectResult;
using function_tests::Expected;
using function_tests::Number;
using function_tests::Text;
using function_tests::ValueError;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Too small to change the arithmetic, yet not equal to 0. If subnormals were flushed to zero, the
// rows using it would fall under the lower MDCM bound and answer the advice text.
constexpr double kSmallestIinit = std::numeric_limits<double>::denorm_min();

// The advice texts, 35 characters each.
const char16_t kMdcmAdvice[] = u"若是设计为MDCM模式，请确定Io小于等于Ilimit_min的一半!";
// For the Ilimit_min of 0.25 used below, this bound is 0.2 and the MDCM bound is 0.125; Io equal
// to the bound still passes.
const char16_t kCcmAdvice[] = u"若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%!";

TEST(SwitcherInductance, Buck) {
    // The result has one decimal. It grows with Io and with Vo * (V - Vo) / V, where V = Vin_min -
    // Vds, and falls with Ilimit_min² - Iinit². So Vo = 98.5 at V = 98.5 gives 0, a higher Vo
    // gives a negative number and not an error, and Iinit = ±0.25 divides by zero to infinity.
    // Vin_min has a floor of its own: 70 is accepted, 69.9 refused.
    const struct {
        double Vin_min, Vo, Io, Ilimit_min, Iinit, Vds, FSmin;
        Expected result;
    } cases[] = {
        {100, 12, 0.1, 0.25, 0, 1.5, 62, Number(769.4)},
        {70, 12, 0.1, 0.25, 0, 1.5, 62, Number(722.6)},
        {69.9, 12, 0.1, 0.25, 0, 1.5, 62, ValueError()},
        {100, 12, 0.125, 0.25, 0, 1.5, 62, Number(961.7)},  // Io at the MDCM bound
        {100, 12, 0.126, 0.25, 0, 1.5, 62, Text(kMdcmAdvice)},
        {100, 12, 0.2, 0.25, 0.15, 1.5, 62, Number(2404.2)},  // Io at the CCM bound
        {100, 12, 0.201, 0.25, 0.15, 1.5, 62, Text(kCcmAdvice)},
        // The smallest non-zero Iinit already selects CCM and its bound.
        {100, 12, 0.2, 0.25, kSmallestIinit, 1.5, 62, Number(1538.7)},
        {100, 12, 0.1, 0.25, 0.25, 1.5, 62, Number(kInf)},
        {100, 12, 0.1, 0.25, -0.25, 1.5, 62, Number(kInf)},
        {100, 98.5, 0.1, 0.25, 0, 1.5, 62, Number(0)},
        {100, 99, 0.1, 0.25, 0, 1.5, 62, Number(-36.7)},
        {kNaN, 12, 0.1, 0.25, 0, 1.5, 62, ValueError()},
        {100, 0, 0.1, 0.25, 0, 1.5, 62, ValueError()},
        {100, 12, 0, 0.25, 0, 1.5, 62, ValueError()},
        {100, 12, 0.1, -0.25, 0, 1.5, 62, ValueError()},
        {100, 12, 0.1, 0.25, 0, 0, 62, ValueError()},
        {100, 12, 0.1, 0.25, 0, 1.5, 0, ValueError()},
        {100, 12, 0.1, 0.25, 0, 1.5, kNaN, ValueError()},
        // Checks come before the mode bound.
        {100, 12, 0.2, 0.25, 0, 0, 62, ValueError()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Vin_min << ", " << row.Vo << ", " << row.Io << ", "
                                        << row.Ilimit_min << ", " << row.Iinit << ", " << row.Vds
                                        << ", " << row.FSmin);
        // One record type carries the number, the error or the advice; ExpectResult checks which
        // one came back and then releases it.
        ExpectResult(row.result, Ltyp_buck_lnkpower(row.Vin_min, row.Vo, row.Io, row.Ilimit_min,
                                                    row.Iinit, row.Vds, row.FSmin));
    }
}

TEST(SwitcherInductance, BuckBoost) {
    // There is no input voltage or Vds here. Iinit enters squared, so -0.05 raises 838.0 by 0.0625
    // / 0.06 to 872.9 just as 0.05 would. In the last row Io = 0.2 is also over the MDCM bound of
    // 0.125, but the bad FSmin is reported first, the same order as in the buck function.
    const struct {
        double Vo, Io, Ilimit_min, Iinit, FSmin;
        Expected result;
    } cases[] = {
        {12, 0.1, 0.25, 0, 62, Number(838.0)},
        {12, 0.2, 0.25, 0.15, 62, Number(2618.6)},
        {12, 0.1, 0.25, -0.05, 62, Number(872.9)},
        {12, 0.125, 0.25, 0, 62, Number(1047.4)},
        {12, 0.126, 0.25, 0, 62, Text(kMdcmAdvice)},
        {12, 0.201, 0.25, 0.15, 62, Text(kCcmAdvice)},
        {12, 0.2, 0.25, kSmallestIinit, 62, Number(1675.9)},
        {12, 0.2, 0.25, 0.25, 62, Number(kInf)},
        {0, 0.1, 0.25, 0, 62, ValueError()},
        {12, -0.1, 0.25, 0, 62, ValueError()},
        {12, 0.1, 0, 0, 62, ValueError()},
        {12, 0.1, 0.25, 0, 0, ValueError()},
        {12, 0.1, 0.25, 0, kNaN, ValueError()},
        {12, 0.2, 0.25, 0, -62, ValueError()},
    };
    // Each row prints its inputs because the rows have no names to tell them apart in a failure.
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.Vo << ", " << row.Io << ", " << row.Ilimit_min
                                        << ", " << row.Iinit << ", " << row.FSmin);
        ExpectResult(row.result, Ltyp_boostbuck_lnkpower(row.Vo, row.Io, row.Ilimit_min,
                                                         row.Iinit, row.FSmin));
    }
}

}  // namespace
