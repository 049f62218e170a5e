/*
 * Loads modules through the POSIX dynamic loader and resolves paths with realpath.
 */
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "module_loader.h"

namespace vhost {

void* LoadModule(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function symbol fail the load here instead of at its first
    // call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Reading dlerror clears it, so it is called once.
        const char* message = dlerror();
        error = message != nullptr ? message : "cannot load " + path;
    }
    return module;
}

void* FindExport(void* module, const char* name) { return module != nullptr ? dlsym(module, name) : nullptr; }

void UnloadModule(void* module) {
    if (module != nullptr) dlclose(module);
}

std::string AbsolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    // Fails when the path does not exist, so a relative one may come back unchanged.
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

}  // namespace vhost
