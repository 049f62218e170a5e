// The program's entry on Linux: arguments are UTF-8 already, and the module
// to load by default is Voltaryx.so beside the executable.
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include "program.h"

namespace {

std::string DefaultModulePath(const char* argv0) {
    std::string executable;
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer) {
        executable.assign(buffer, static_cast<size_t>(n));
    } else if (argv0 != nullptr) {
        executable = argv0;
    }
    const size_t cut = executable.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : executable.substr(0, cut + 1);
    return folder + "Voltaryx.so";
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return voltaryx::RunProgram(arguments, DefaultModulePath(argc > 0 ? argv[0] : nullptr), std::cin, std::cout,
                                std::cerr);
}
