// Opens the compiled help file at each context number given, as Excel's
// "Help on this function" does: through HTML Help's HH_HELP_CONTEXT command.
// Prints one line per number, "<number> shown" when the help viewer opened a
// window for it and "<number> refused" when it did not.
//
// Usage: help_context.exe FILE.chm NUMBER...
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// The HTML Help entry and the commands used, as the HTML Help documentation
// describes them; hhctrl.ocx exports the entry by name.
using HtmlHelpProc = HWND(WINAPI*)(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data);
constexpr UINT kHelpContext = 0x000F;
constexpr UINT kCloseAll = 0x0012;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: help_context FILE.chm NUMBER...\n");
        return 2;
    }
    HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (library == nullptr) {
        std::fwprintf(stderr, L"help_context: hhctrl.ocx does not load\n");
        return 1;
    }
    const auto htmlHelp = reinterpret_cast<HtmlHelpProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")));
    if (htmlHelp == nullptr) {
        std::fwprintf(stderr, L"help_context: hhctrl.ocx has no HtmlHelpW\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const DWORD_PTR context = std::wcstoul(argv[i], nullptr, 10);
        const HWND window = htmlHelp(GetDesktopWindow(), argv[1], kHelpContext, context);
        std::wprintf(L"%lu %ls\n", static_cast<unsigned long>(context), window != nullptr ? L"shown" : L"refused");
        std::fflush(stdout);
    }
    htmlHelp(nullptr, nullptr, kCloseAll, 0);
    return 0;
}
