// The voltaryx program apart from its platform's entry: the arguments after
// the program name in UTF-8, the path of the module to load by default, and
// the three standard streams in binary mode.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace voltaryx {

// Answers the exit status: 0 when every formula was evaluated, 1 when a
// formula could not be read, 2 when the run could not be done: a wrong
// command line, an add-in that cannot be loaded, a sheet or the batch input
// that cannot be read, output that cannot be written. Throws nothing.
int RunProgram(const std::vector<std::string>& arguments, const std::string& defaultModulePath, std::istream& in,
               std::ostream& out, std::ostream& err);

}  // namespace voltaryx
