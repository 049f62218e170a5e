// Batch mode: one formula a line from standard input, one result a line on
// standard output, in input order. Lines are read ahead in chunks while input
// is at hand and evaluated on several threads at once; output is buffered
// and flushed at the end and whenever the next read could wait for more
// input, so that a program talking to voltaryx through pipes still gets each
// answer before it writes the next line.
#pragma once

#include <functional>
#include <iosfwd>
#include <thread>

#include "host.h"

namespace voltaryx {

struct BatchSettings {
    bool raw = false;
    bool references = false;  // a sheet is loaded: formulas may refer to cells
    unsigned jobs = 1;        // threads that evaluate formulas at once
    // Starts a helper thread; null for std::thread itself. Tests put in one
    // that throws std::system_error as a system out of threads does.
    using ThreadStarter = std::thread (*)(std::function<void()> body);
    ThreadStarter startThread = nullptr;
};

// The status of a batch whose input could not be read.
constexpr int kInputFailed = 2;

// Answers 0 when every line was a formula, 1 otherwise (each line that is
// not gets a message on `err` and an empty output line), kInputFailed with
// a message when the input could not be read. When writing to `out` fails
// the batch stops within the chunk at hand, leaving `out` failed.
int RunBatch(vhost::Host& host, const BatchSettings& settings, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace voltaryx
