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

// Standard streams other than the pipes RunProcess makes.
struct Redirection {
    bool closeInput = false;   // the program starts with no standard input
    std::string inputPath;     // a file or folder opened as its standard input
    bool closeOutput = false;  // ... with no standard output
    std::string outputPath;    // a file opened for writing as its standard output
    // Only this much of the output is read, then the pipe is closed, as
    // `| head -c N` does; the program's SIGPIPE is then ignored, so that
    // its writes fail instead of ending it.
    size_t outputRead = static_cast<size_t>(-1);
};

// argv[0] is the program's path (UTF-8); the other elements are its
// arguments, passed exactly as given. `stdinText` is written to its standard
// input, which is then closed. A program that cannot be started gives exit
// code -1 and the reason in `err`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText,
                         const Redirection& redirection = {});

// The command line that passes `argv` through Windows' rules of quoting, as
// programs built with the usual runtimes split it again.
std::string WindowsCommandLine(const std::vector<std::string>& argv);

}  // namespace test_support
