// POSIX side of the platform layer: the module's path through dladdr, the
// attach notification through a load-time constructor, files through stat,
// and "open" through xdg-open started without a shell.
#include "platform.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

void* g_moduleHandle = nullptr;

// The loader maps the module and runs this once per process.
__attribute__((constructor)) void OnProcessAttach() {
    StoreModuleHandle(reinterpret_cast<void*>(&OnProcessAttach));
}

// Appends the UTF-16 form of UTF-8 `text`; answers false on a malformed
// sequence.
bool AppendUtf16(const std::string& text, std::u16string& out) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        size_t extra = 0;
        if (byte < 0x80) {
            code = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return true;
}

std::string ToUtf8(const XCHAR* text) {
    std::string out;
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace

void StoreModuleHandle(void* handle) { g_moduleHandle = handle; }

size_t ModuleFileName(XCHAR* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    buffer[0] = 0;
    Dl_info info{};
    if (g_moduleHandle == nullptr || dladdr(g_moduleHandle, &info) == 0 || info.dli_fname == nullptr) {
        return 0;
    }
    std::string path = info.dli_fname;
    if (!path.empty() && path[0] != '/') {
        // The loader keeps the name it was given; a relative one is made
        // absolute so that files beside the module can be found.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) return 0;
        path = resolved;
    }
    std::u16string wide;
    if (!AppendUtf16(path, wide) || wide.size() + 1 > capacity) return 0;
    for (size_t i = 0; i < wide.size(); ++i) buffer[i] = wide[i];
    buffer[wide.size()] = 0;
    return wide.size();
}

bool FileExists(const XCHAR* path) {
    if (path == nullptr || path[0] == 0) return false;
    struct stat status {};
    return stat(ToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void ShellOpen(const XCHAR* target) {
    if (target == nullptr || target[0] == 0) return;
    const std::string address = ToUtf8(target);
    // The address is one argument of xdg-open; no shell reads it.
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
}

MdCallBack12Proc FindHostEntry() {
    return reinterpret_cast<MdCallBack12Proc>(dlsym(RTLD_DEFAULT, "MdCallBack12"));
}
