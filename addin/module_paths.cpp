/*
 * Joins texts in fixed buffers without the heap: BuildPathBesideModule passes the module's name
 * through BuildPathBeside into one shared buffer, which the next call overwrites.
 */
#include "module_paths.h"

#include "platform.h"

XCHAR ModulePathBuffer[kModulePathCapacity];

size_t TextLength(const XCHAR* text) {
    size_t n = 0;
    while (text != nullptr && text[n] != 0) ++n;
    return n;
}

bool AppendBounded(XCHAR* out, size_t capacity, const XCHAR* tail) {
    const size_t start = TextLength(out);
    const size_t extra = TextLength(tail);
    // The 1 is the terminator: 250 and 3 characters exactly fill a capacity of 254.
    if (start + extra + 1 > capacity) return false;
    for (size_t i = 0; i < extra; ++i) out[start + i] = tail[i];
    out[start + extra] = 0;
    return true;
}

bool BuildPathBeside(const XCHAR* moduleFileName, const XCHAR* fileName, XCHAR separator, XCHAR* out,
                     size_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    out[0] = 0;
    const size_t length = TextLength(moduleFileName);
    size_t folder = length;  // no separator: the file name follows the whole name
    // i stays one past the character tested, so the unsigned count stops at 0 and the separator is
    // kept: "/a/b.so" gives folder 3, "/a/".
    for (size_t i = length; i > 0; --i) {
        if (moduleFileName[i - 1] == separator) {
            folder = i;
            break;
        }
    }
    // Tested before copying, so a refusal leaves out empty.
    if (folder + TextLength(fileName) + 1 > capacity) return false;
    for (size_t i = 0; i < folder; ++i) out[i] = moduleFileName[i];
    out[folder] = 0;
    return AppendBounded(out, capacity, fileName);
}

bool BuildPathBesideModule(const XCHAR* fileName) {
    XCHAR moduleFileName[kModulePathCapacity];
    // Cleared first, so a failed name lookup leaves no earlier path for HelpTopicText to use.
    ModulePathBuffer[0] = 0;
    if (ModuleFileName(moduleFileName, kModulePathCapacity) == 0) return false;
    return BuildPathBeside(moduleFileName, fileName, kPathSeparator, ModulePathBuffer,
                           kModulePathCapacity);
}
