// What the add-in needs from the operating system: the module's own file
// name, the notification that the module was attached to a process, whether
// a file exists, and the shell's "open" verb. Windows calls on Windows, POSIX equivalents elsewhere.
#pragma once

#include <cstddef>

#include "excel_api.h"

// The separator between a folder and a file in the module's path.
#if defined(_WIN32)
constexpr XCHAR kPathSeparator = '\\';
#else
constexpr XCHAR kPathSeparator = '/';
#endif

// Stores the module's instance handle; called on process attach only.
void StoreModuleHandle(void* handle);

// Writes the full file name of the module (from the stored handle) into
// `buffer` with a terminator. Answers its length, or 0 when it is unknown or
// does not fit into `capacity` characters including the terminator: a cut
// name would name another file.
size_t ModuleFileName(XCHAR* buffer, size_t capacity);

// Whether `path` names an existing file (not a folder).
bool FileExists(const XCHAR* path);

// Opens `target` (a web address) with the shell's "open" verb, in a normally
// shown window.
void ShellOpen(const XCHAR* target);

// The host's entry as the host's main program exports it ("MdCallBack12"),
// or null.
MdCallBack12Proc FindHostEntry();
