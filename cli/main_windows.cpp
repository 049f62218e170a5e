// The program's entry on Windows: wide arguments converted to UTF-8, the
// standard output and error in binary mode so that output is UTF-8 with '\n'
// line ends, byte for byte as on Linux, standard input read as it comes,
// and the module to load by default beside the executable: Voltaryx.xll for
// 32-bit builds, Voltaryx64.xll for 64-bit. A stream that is a console is
// written and read as UTF-16 (WriteConsoleW, ReadConsoleW), so that Chinese
// shows whatever the console's code page; redirected, it stays UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ios>
#include <iostream>
#include <memory>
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

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// How many of the bytes end on a whole UTF-8 sequence: a sequence the end
// cuts off waits for the bytes still to come.
size_t WholeSequences(const char* data, size_t size) {
    size_t start = size;
    while (start > 0 && size - start < 4 && (static_cast<unsigned char>(data[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return size;
    const auto lead = static_cast<unsigned char>(data[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return size - (start - 1) < length ? start - 1 : size;
}

// Output to a console: UTF-8 converted to UTF-16 and written with
// WriteConsoleW.
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(HANDLE handle) : handle_(handle) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~ConsoleOutput() override { Write(true); }

protected:
    int_type overflow(int_type c) override {
        if (!Write(false)) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Write(false) ? 0 : -1; }

private:
    // Writes the whole sequences at hand, or with `all` every byte (a
    // sequence cut off for good shows as U+FFFD); keeps the rest.
    bool Write(bool all) {
        const size_t held = static_cast<size_t>(pptr() - pbase());
        const size_t whole = all ? held : WholeSequences(pbase(), held);
        const std::u16string wide = vhost::Utf8ToUtf16(std::string(pbase(), whole));
        bool written = true;
        for (size_t done = 0; done < wide.size() && written;) {
            DWORD count = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
            written = WriteConsoleW(handle_, reinterpret_cast<const wchar_t*>(wide.data()) + done, chunk, &count,
                                    nullptr) != 0 && count > 0;
            done += count;
        }
        std::memmove(buffer_, buffer_ + whole, held - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(held - whole));
        return written;
    }

    HANDLE handle_;
    char buffer_[1 << 12];
};

// Input from a console: UTF-16 read with ReadConsoleW, handed on as UTF-8
// with '\n' line ends. A line that starts with Ctrl+Z ends the input, as it
// does for Windows' own programs.
class ConsoleInput : public std::streambuf {
public:
    explicit ConsoleInput(HANDLE handle) : handle_(handle) {}

protected:
    int_type underflow() override {
        while (gptr() == egptr()) {
            if (ended_) return traits_type::eof();
            wchar_t wide[1024];
            DWORD got = 0;
            if (!ReadConsoleW(handle_, wide, 1024, &got, nullptr) || got == 0) return traits_type::eof();
            // A pair of surrogates that the read cut in two waits for its
            // second half.
            std::u16string units = pending_ + std::u16string(reinterpret_cast<const char16_t*>(wide), got);
            pending_.clear();
            if (units.back() >= 0xD800 && units.back() <= 0xDBFF) {
                pending_ = units.back();
                units.pop_back();
            }
            text_.clear();
            for (char16_t unit : units) {
                if (atLineStart_ && unit == 0x1A) {
                    ended_ = true;
                    break;
                }
                atLineStart_ = unit == u'\n';
                if (unit != u'\r') text_.push_back(unit);
            }
            converted_.clear();
            vhost::AppendUtf8(text_, converted_);
            setg(converted_.data(), converted_.data(), converted_.data() + converted_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    HANDLE handle_;
    std::u16string pending_, text_;
    std::string converted_;
    bool atLineStart_ = true;
    bool ended_ = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf8(argv[i], wcslen(argv[i])));
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    std::unique_ptr<std::streambuf> inBuffer;
    if (IsConsole(input)) {
        inBuffer = std::make_unique<ConsoleInput>(input);
    } else {
        inBuffer = std::make_unique<StandardInput>();
    }
    // A console shows each message as it is written.
    std::unique_ptr<ConsoleOutput> outConsole, errConsole;
    if (IsConsole(output)) outConsole = std::make_unique<ConsoleOutput>(output);
    if (IsConsole(error)) errConsole = std::make_unique<ConsoleOutput>(error);
    std::istream in(inBuffer.get());
    std::ostream out(outConsole ? outConsole.get() : std::cout.rdbuf());
    std::ostream err(errConsole ? errConsole.get() : std::cerr.rdbuf());
    if (outConsole) out.setf(std::ios::unitbuf);
    err.setf(std::ios::unitbuf);
    const int status = voltaryx::RunProgram(arguments, DefaultModulePath(), in, out, err);
    out.flush();
    err.flush();
    return status;
}
