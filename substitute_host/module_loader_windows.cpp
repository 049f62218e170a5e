// Windows loader: LoadLibraryW with the wide form of the UTF-8 path, and
// absolute paths as Windows writes them (drive, backslashes).
#include <windows.h>

#include <string>
#include <vector>

#include "module_loader.h"
#include "text.h"

namespace vhost {

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const wchar_t* text, size_t length) {
    return Utf16ToUtf8(std::u16string(text, text + length));
}

// Under Wine a path from the Linux side ("/work/build/Voltaryx.xll") names a
// file of the Unix file system; Wine's kernel32 says which drive and folder
// it is. Elsewhere, and for any other path, the answer is empty.
std::wstring FromUnixPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    using Converter = WCHAR*(CDECL*)(const char*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return {};
    const auto convert = reinterpret_cast<Converter>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (convert == nullptr) return {};
    WCHAR* converted = convert(path.c_str());
    if (converted == nullptr) return {};
    std::wstring out(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return out;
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
    std::wstring wide = FromUnixPath(path);
    if (wide.empty()) wide = Wide(path);
    // The first answer is the size needed, terminator included.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, buffer.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return Narrow(buffer.data(), length);
}

}  // namespace vhost
