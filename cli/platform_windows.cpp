// The program's entry on Windows: wide arguments converted to UTF-8, the
// standard output and error in binary mode so that output is UTF-8 with '\n'
// line ends, byte for byte as on Linux, standard input read as it comes,
// and the module to load by default beside the executable: Voltaryx.xll for
// 32-bit builds, Voltaryx64.xll for 64-bit.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <ios>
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

// Standard input read straight from its handle, so that the batch mode can
// ask how much input is at hand without waiting: the bytes in a pipe
// (PeekNamedPipe) or left in a file; a console or anything else may wait.
class StandardInput : public std::streambuf {
public:
    StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)) {}

protected:
    // The end of the input, or std::ios_base::failure when there is no
    // input to read or reading it fails, as a read error throws from the
    // C++ library's own file buffer on Linux.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) throw std::ios_base::failure("no standard input");
        DWORD got = 0;
        if (!ReadFile(handle_, buffer_, sizeof buffer_, &got, nullptr)) {
            // A pipe whose writer closed it has ended.
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return traits_type::eof();
            throw std::ios_base::failure("the standard input cannot be read");
        }
        if (got == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize showmanyc() override {
        switch (GetFileType(handle_)) {
            case FILE_TYPE_PIPE: {
                DWORD available = 0;
                if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr)) return -1;
                return available;
            }
            case FILE_TYPE_DISK: {
                LARGE_INTEGER size, position, zero{};
                if (!GetFileSizeEx(handle_, &size) || !SetFilePointerEx(handle_, zero, &position, FILE_CURRENT)) {
                    return 0;
                }
                return size.QuadPart > position.QuadPart ? 1 : -1;
            }
            default:
                return 0;
        }
    }

private:
    HANDLE handle_;
    char buffer_[1 << 16];
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i], wcslen(argv[i])));
    StandardInput standardInput;
    std::istream in(&standardInput);
    return voltaryx::RunProgram(arguments, DefaultModulePath(), in, std::cout, std::cerr);
}
