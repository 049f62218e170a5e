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

extern char** environ;

namespace {

void* g_moduleHandle = nullptr;

// The loader maps the module and runs this once per process.
__attribute__((constructor)) void OnProcessAttach() {
    StoreModuleHandle(reinterpret_cast<void*>(&OnProcessAttach));
}

// Writes the UTF-16 form of UTF-8 `text` with a terminator into `out`;
// answers its length, or 0 on a malformed sequence or when it does not fit
// into `capacity` characters including the terminator. Fixed buffers only:
// nothing here allocates, so nothing can throw out of the module.
size_t ToUtf16(const char* text, XCHAR* out, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; text[i] != 0;) {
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
            return 0;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // A terminator inside a sequence fails this test too.
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return 0;
            code = (code << 6) | (next & 0x3F);
        }
        i += extra + 1;
        const size_t units = code >= 0x10000 ? 2 : 1;
        if (n + units + 1 > capacity) return 0;
        if (code >= 0x10000) {
            code -= 0x10000;
            out[n++] = static_cast<XCHAR>(0xD800 + (code >> 10));
            out[n++] = static_cast<XCHAR>(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = static_cast<XCHAR>(code);
        }
    }
    out[n] = 0;
    return n;
}

// Writes the UTF-8 form of `text` with a terminator into `out`; false when it
// does not fit into `capacity` bytes including the terminator.
bool ToUtf8(const XCHAR* text, char* out, size_t capacity) {
    size_t n = 0;
    auto put = [&](char32_t byte) {
        if (n + 1 >= capacity) return false;
        out[n++] = static_cast<char>(byte);
        return true;
    };
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        bool ok = true;
        if (code < 0x80) {
            ok = put(code);
        } else if (code < 0x800) {
            ok = put(0xC0 | (code >> 6)) && put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            ok = put(0xE0 | (code >> 12)) && put(0x80 | ((code >> 6) & 0x3F)) && put(0x80 | (code & 0x3F));
        } else {
            ok = put(0xF0 | (code >> 18)) && put(0x80 | ((code >> 12) & 0x3F)) &&
                 put(0x80 | ((code >> 6) & 0x3F)) && put(0x80 | (code & 0x3F));
        }
        if (!ok) return false;
    }
    out[n] = 0;
    return true;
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
    const char* path = info.dli_fname;
    char resolved[PATH_MAX];
    if (path[0] != '/') {
        // The loader keeps the name it was given; a relative one is made
        // absolute so that files beside the module can be found.
        if (realpath(path, resolved) == nullptr) return 0;
        path = resolved;
    }
    return ToUtf16(path, buffer, capacity);
}

bool FileExists(const XCHAR* path) {
    if (path == nullptr || path[0] == 0) return false;
    char name[PATH_MAX];
    if (!ToUtf8(path, name, sizeof name)) return false;
    struct stat status {};
    return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

void ShellOpen(const XCHAR* target) {
    if (target == nullptr || target[0] == 0) return;
    // A web address longer than this is not one the greeting offers.
    char address[4096];
    if (!ToUtf8(target, address, sizeof address)) return;
    // The address is one argument of xdg-open; no shell reads it.
    char program[] = "xdg-open";
    char* argv[] = {program, address, nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
    }
}

MdCallBack12Proc FindHostEntry() {
    return reinterpret_cast<MdCallBack12Proc>(dlsym(RTLD_DEFAULT, "MdCallBack12"));
}
