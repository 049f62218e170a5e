// Paths of the files that lie beside the module: the help file and the
// companion workbook.
#pragma once

#include <cstddef>

#include "excel_api.h"

// Characters of ModulePathBuffer, the terminator included.
constexpr size_t kModulePathCapacity = 254;

// Holds the module's folder followed by one file name; rebuilt before each
// use.
extern XCHAR ModulePathBuffer[kModulePathCapacity];

// Writes into `out` the folder of `moduleFileName` (everything up to and
// including its last `separator`, or the whole name when it has none)
// followed by `fileName`. A path that does not fit into `capacity`
// characters including the terminator is not cut, since a cut path names
// another file: `out` is left empty and the answer is false.
bool BuildPathBeside(const XCHAR* moduleFileName, const XCHAR* fileName, XCHAR separator, XCHAR* out,
                     size_t capacity);

// Builds the path of `fileName` beside this module into ModulePathBuffer;
// false (and an empty buffer) when the module's name is unknown or the path
// is too long.
bool BuildPathBesideModule(const XCHAR* fileName);

// Length of a NUL-terminated text.
size_t TextLength(const XCHAR* text);

// Appends `tail` to the text in `out`; false (and `out` unchanged) when the
// result would not fit into `capacity` characters including the terminator.
bool AppendBounded(XCHAR* out, size_t capacity, const XCHAR* tail);
