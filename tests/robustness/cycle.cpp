#include "cycle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>

#include <gtest/gtest.h>

#include "addin/catalogue.h"
#include "display.h"
#include "evaluate.h"
#include "host/module_fixture.h"
#include "reference_formulas.h"
#include "text.h"

namespace robustness {

namespace {

using vhost::Value;

// ResistorParallel over ranges, array constants and a cell not calculated
// yet, beside every function's reference formulas.
const char* const kRangeFormulas[] = {
    "ResistorParallel(A1:A4)",
    "ResistorParallel(A1:A3, {100,100;100,100}, 50)",
    "ResistorParallel(A1, B1)",
    "ResistorParallel(A1:B2, #N/A)",
};

std::u16string Text(const XCHAR* text) {
    std::u16string out;
    for (size_t i = 0; text[i] != 0; ++i) out.push_back(static_cast<char16_t>(text[i]));
    return out;
}

std::string Shown(const Value& value) { return voltaryx::DisplayText(value, true); }

#if defined(_WIN32)
void* PinModule(const std::string& path) {
    return LoadLibraryW(std::filesystem::u8path(path).wstring().c_str());
}
void UnpinModule(void* module) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}
#else
void* PinModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW); }
void UnpinModule(void* module) {
    if (module != nullptr) dlclose(module);
}
#endif

}  // namespace

std::vector<std::string> CycleFormulas() {
    std::vector<std::string> formulas;
    for (const auto& f : reference_formulas::kFormulas) formulas.push_back(f.text);
    for (const char* f : kRangeFormulas) formulas.push_back(f);
    return formulas;
}

const std::string& InstalledModulePath() {
    // The module stays loaded from the first cycle to the end, as in one
    // Excel session: each load of a Windows module takes a thread-local
    // storage slot that its unload does not give back, and a walk of a
    // thousand cycles would run out of them.
    struct Installed {
        Installed() {
            host_tests::PlaceCompanionWorkbook(copy.Folder());
            pinned = PinModule(copy.Path());
        }
        ~Installed() { UnpinModule(pinned); }
        host_tests::ModuleCopy copy{"voltaryx-robustness"};
        void* pinned = nullptr;
    };
    static const Installed installed;
    return installed.copy.Path();
}

void PrepareHost(vhost::Host& host) {
    std::string error;
    ASSERT_TRUE(host.Load(InstalledModulePath(), error)) << error;
    host.SetCell(0, 0, Value::Number(1000));
    host.SetCell(1, 0, Value::Number(2200));
    host.SetCell(2, 0, Value::Number(4700));
    host.SetUncalculatedCell(0, 1, Value::Number(100));
    host.SetAlertAnswer(false);
}

Cycle RunCycle(vhost::Host& host) {
    Cycle cycle;
    auto step = [&](const std::string& name, auto&& action) {
        if (!cycle.escaped.empty()) return;
        try {
            action();
        } catch (...) {
            cycle.escaped = name;
        }
    };
    step("xlAutoOpen", [&] { cycle.lifecycleAnswers.push_back(host.Open()); });
    cycle.registrationsAfterOpen = host.Registrations().size();
    cycle.workbooksAfterOpen = host.OpenWorkbooks().size();
    // Excel asks for a function that is not registered when a formula
    // calls it, and asks again the next time when that fails.
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const std::u16string procedure = Text(WorksheetFuncTable[row][kProcedureColumn]);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (host.FindRegistration(Text(WorksheetFuncTable[row][kFunctionTextColumn]))) break;
            step("xlAutoRegister12", [&] {
                cycle.registeredOnDemand.push_back(vhost::Utf16ToUtf8(procedure) + ": " +
                                                   Shown(host.RegisterOnDemand(Value::Text(procedure))));
            });
        }
    }
    cycle.registrationsBeforeCalls = host.Registrations().size();
    for (const std::string& formula : CycleFormulas()) {
        step(formula, [&] {
            std::string output;
            std::string error;
            voltaryx::EvaluateFormulaText(host, formula, true, output, error, true);
            cycle.formulaResults.push_back(output + error);
        });
    }
    step("xlAutoRegister12", [&] { cycle.replies.push_back(Shown(host.RegisterOnDemand(Value::Text(u"getcin")))); });
    step("xlAddInManagerInfo12", [&] {
        for (double action : {1.0, 2.0}) cycle.replies.push_back(Shown(host.ManagerInfo(Value::Number(action))));
    });
    step("xlAutoAdd", [&] { cycle.lifecycleAnswers.push_back(host.Add()); });
    step("xlAutoRemove", [&] { cycle.lifecycleAnswers.push_back(host.Remove()); });
    step("xlAutoClose", [&] { cycle.lifecycleAnswers.push_back(host.Close()); });
    cycle.alerts = host.Alerts().size();
    cycle.namesAfterClose = host.DefinedNames().size();
    cycle.workbooksAfterClose = host.OpenWorkbooks().size();
    cycle.accounts = host.GetAccounts();
    return cycle;
}

}  // namespace robustness
