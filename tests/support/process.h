// Runs a program as a user's shell would, without a shell: given arguments,
// text on its standard input, and its standard output, standard error and
// exit status collected.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
    int exitCode = -1;  // the exit status; 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

// argv[0] is the program's path (UTF-8); the other elements are its
// arguments, passed exactly as given. `stdinText` is written to its standard
// input, which is then closed. A program that cannot be started gives exit
// code -1 and the reason in `err`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText);

// The command line that passes `argv` through Windows' rules of quoting, as
// programs built with the usual runtimes split it again.
std::string WindowsCommandLine(const std::vector<std::string>& argv);

}  // namespace test_support
