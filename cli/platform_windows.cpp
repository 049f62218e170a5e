// The program's entry on Windows: wide arguments converted to UTF-8, the
// standard streams in binary mode so that output is UTF-8 with '\n' line
// ends, byte for byte as on Linux, and the module to load by default beside
// the executable: Voltaryx.xll for 32-bit builds, Voltaryx64.xll for 64-bit.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "program.h"
#include "text.h"

namespace {

std::string Utf8(const wchar_t* text, size_t length) {
    return vhost::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}

std::string DefaultModulePath() {
    const char* name = sizeof(void*) == 8 ? "Voltaryx64.xll" : "Voltaryx.xll";
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return name;
        if (n < buffer.size()) {
            const std::string executable = Utf8(buffer.data(), n);
            const size_t cut = executable.find_last_of("\\/");
            return (cut == std::string::npos ? std::string() : executable.substr(0, cut + 1)) + name;
        }
        if (buffer.size() >= 32768) return name;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i], wcslen(argv[i])));
    return voltaryx::RunProgram(arguments, DefaultModulePath(), std::cin, std::cout, std::cerr);
}
