#include <windows.h>

#include "module_loader.h"
#include "text.h"

namespace vhost {

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

void* LoadModule(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (module == nullptr) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}

void* FindExport(void* module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

std::string AbsolutePath(const std::string& path) {
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(Wide(path).c_str(), 32768, buffer, nullptr);
    if (n == 0 || n >= 32768) return path;
    return Utf16ToUtf8(std::u16string(buffer, buffer + n));
}

}  // namespace vhost
