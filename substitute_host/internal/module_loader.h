// Loads a module with the platform's loader and finds its exports.
#pragma once

#include <string>

namespace vhost {

// `path` is UTF-8. Answers null and a message on failure.
void* LoadModule(const std::string& path, std::string& error);
void* FindExport(void* module, const char* name);
void UnloadModule(void* module);
// The absolute form of a UTF-8 path (the path itself when it cannot be made
// absolute).
std::string AbsolutePath(const std::string& path);

}  // namespace vhost
