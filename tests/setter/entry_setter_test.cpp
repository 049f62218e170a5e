// The host entry handed to the module through its entry-point setter. This
// program loads the module itself, without the substitute host, and exports
// no MdCallBack12: the module can reach this program's entry only through
// the setter.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "excel_api.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using XString = std::basic_string<XCHAR>;

#if defined(_WIN32) && !defined(_WIN64)
// The decorated name that 32-bit hosts look up.
const char kSetterName[] = "_SetExcel12EntryPt@4";
#else
const char kSetterName[] = "SetExcel12EntryPt";
#endif

void* LoadModule(const char* path) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(path));
#else
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

void* FindExport(void* module, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
    return dlsym(module, name);
#endif
}

void UnloadModule(void* module) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(module));
#else
    dlclose(module);
#endif
}

// What reached this program's entry.
int g_calls = 0;
std::vector<XString> g_registered;
XString g_moduleName;

int XLL_CALL Entry(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    ++g_calls;
    if (function == xlGetName && result != nullptr) {
        result->xltype = xltypeStr;
        result->val.str = &g_moduleName[0];
    } else if (function == xlfRegister && count >= 2 && arguments[1]->xltype == xltypeStr) {
        const XCHAR* procedure = arguments[1]->val.str;
        g_registered.emplace_back(procedure + 1, procedure + 1 + procedure[0]);
        if (result != nullptr) {
            result->xltype = xltypeNum;
            result->val.num = static_cast<double>(g_registered.size());
        }
    }
    return xlretSuccess;
}

TEST(EntrySetter, OnlyTheSetterGivesTheModuleItsEntry) {
    const XString name = XLSTR("Voltaryx.xll");
    g_moduleName = XString(1, static_cast<XCHAR>(name.size())) + name;
    void* module = LoadModule(VOLTARYX_MODULE_PATH);
    ASSERT_NE(module, nullptr) << VOLTARYX_MODULE_PATH;
    const auto open = reinterpret_cast<int(XLL_CALL*)(void)>(FindExport(module, "xlAutoOpen"));
    const auto setter = reinterpret_cast<void(XLL_CALL*)(MdCallBack12Proc)>(FindExport(module, kSetterName));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(setter, nullptr) << kSetterName;

    // No entry: nothing reaches this program. (A null entry takes back one
    // handed over before, should the module have stayed loaded.)
    g_calls = 0;
    g_registered.clear();
    setter(nullptr);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(g_calls, 0);

    setter(&Entry);
    EXPECT_EQ(open(), 1);
    // Every procedure of the catalogue was registered through it.
    std::vector<XString> expected;
    for (int row = 0; row < kWorksheetFuncRows; ++row) expected.emplace_back(WorksheetFuncTable[row][kProcedureColumn]);
    expected.emplace_back(CommandFuncTable[0][kProcedureColumn]);
    std::sort(expected.begin(), expected.end());
    std::sort(g_registered.begin(), g_registered.end());
    EXPECT_EQ(g_registered, expected);
    UnloadModule(module);
}

}  // namespace
