// Windows side of the platform layer: the instance handle from DllMain, the
// module's path from the loader, file attributes, the shell's "open" verb,
// and the host's entry exported by the main program.
#include "platform.h"

#include <windows.h>
#include <shellapi.h>

static_assert(sizeof(XCHAR) == sizeof(WCHAR), "the add-in's characters are Windows' wide characters");

namespace {

HINSTANCE g_moduleHandle = nullptr;

}  // namespace

// The loader calls this on attach and detach of processes and threads; only
// the process attach matters. Never refuses the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) StoreModuleHandle(instance);
    return TRUE;
}

void StoreModuleHandle(void* handle) { g_moduleHandle = static_cast<HINSTANCE>(handle); }

size_t ModuleFileName(XCHAR* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    buffer[0] = 0;
    if (g_moduleHandle == nullptr) return 0;
    const DWORD size = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(g_moduleHandle, buffer, size);
    // A name that does not fit comes back cut, with the full buffer used
    // (and, on newer systems, ERROR_INSUFFICIENT_BUFFER): a cut name names
    // another file, so it counts as unknown.
    if (length == 0 || length >= size || GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer[0] = 0;
        return 0;
    }
    buffer[length] = 0;
    return length;
}

bool FileExists(const XCHAR* path) {
    if (path == nullptr || path[0] == 0) return false;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ShellOpen(const XCHAR* target) {
    if (target == nullptr || target[0] == 0) return;
    ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

MdCallBack12Proc FindHostEntry() {
    HMODULE program = GetModuleHandleW(nullptr);
    if (program == nullptr) return nullptr;
    return reinterpret_cast<MdCallBack12Proc>(
        reinterpret_cast<void*>(GetProcAddress(program, "MdCallBack12")));
}
