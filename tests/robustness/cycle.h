// A full open-call-close cycle of the module in a substitute host, as Excel
// drives it over a session, and what it left behind: every lifecycle
// callback, on-demand registration of the functions open did not register,
// every function's reference formulas and ResistorParallel over ranges,
// array constants and a cell not calculated yet.
#pragma once

#include <string>
#include <vector>

#include "host.h"

namespace robustness {

struct Cycle {
    std::string escaped;               // the step an exception came out of, if any
    std::vector<int> lifecycleAnswers;  // open, add, remove, close
    size_t registrationsAfterOpen = 0;
    // Procedures that open left unregistered, each as xlAutoRegister12
    // answered, shown as --raw shows values ("7" for a register identifier);
    // one that is refused is asked for once more.
    std::vector<std::string> registeredOnDemand;
    size_t registrationsBeforeCalls = 0;
    std::vector<std::string> formulaResults;  // as --raw shows them
    std::vector<std::string> replies;         // xlAutoRegister12("getcin"), xlAddInManagerInfo12(1) and (2)
    size_t workbooksAfterOpen = 0;
    size_t alerts = 0;
    size_t namesAfterClose = 0;
    size_t workbooksAfterClose = 0;
    vhost::Accounts accounts;
};

// The module as installed, with its companion workbook beside it: a copy
// made once for the test program, removed when it ends.
const std::string& InstalledModulePath();

// Loads the installed module into `host` and fills the sheet the formulas
// read.
void PrepareHost(vhost::Host& host);

// Runs the cycle in a host made ready by PrepareHost.
Cycle RunCycle(vhost::Host& host);

// Every formula the cycle evaluates, in order.
std::vector<std::string> CycleFormulas();

}  // namespace robustness
