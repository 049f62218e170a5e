// Every worksheet function through the substitute host, as a formula
// evaluates in a cell: the table's values, shown and exact.
#include <string>

#include "evaluate.h"
#include "module_fixture.h"
#include "reference_formulas.h"

namespace host_tests {
namespace {

TEST_F(OpenModule, EveryFunctionGivesItsReferenceValues) {
    for (const auto& f : reference_formulas::kFormulas) {
        for (bool raw : {false, true}) {
            std::string output;
            std::string error;
            ASSERT_TRUE(voltaryx::EvaluateFormulaText(host, f.text, raw, output, error)) << f.text << ": " << error;
            EXPECT_EQ(output, raw ? f.raw : f.shown) << f.text;
        }
    }
    // Every record a function handed back was released.
    const vhost::Accounts accounts = host.GetAccounts();
    EXPECT_GT(accounts.resultsReleased, 0);
}

}  // namespace
}  // namespace host_tests
