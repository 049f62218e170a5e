// The command line of voltaryx: what to do, and with which add-in.
#pragma once

#include <string>
#include <vector>

namespace voltaryx {

enum class Mode {
    Formula,       // one formula: voltaryx 'CR(1,1)'
    FunctionForm,  // a name and its arguments: voltaryx CR 1 1
    Batch,         // one formula a line from standard input: voltaryx -
    List,          // voltaryx --list
    Help,          // voltaryx --help NAME
    Version,       // voltaryx --version
    Usage,         // voltaryx --usage, -h, or --help alone
};

struct Options {
    Mode mode = Mode::Usage;
    bool raw = false;
    unsigned jobs = 0;      // batch threads; 0: one per core
    std::string addinPath;  // empty: the module beside the program
    std::string sheetPath;  // empty: no worksheet, and no cell references
    std::string helpName;
    std::vector<std::string> positionals;
};

// Reads the arguments after the program name. Answers false with a message
// when they make no command line.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The usage text, naming the module loaded by default.
std::string UsageText(const std::string& defaultModuleName);

}  // namespace voltaryx
