// Batch mode on arbitrary input, repeated until it spans several threads'
// share of a chunk. What must hold: every input line gets exactly one
// output line; four jobs give what one job gives, the messages and the exit
// status included, however the lines fall on the threads' ranges and
// whichever of them must wait for the calling thread; all host memory comes
// back.
#include <algorithm>
#include <sstream>
#include <string>

#include "batch.h"
#include "loaded_module.h"

namespace {

// Enough bytes that a chunk holds several of the 4096-byte ranges the
// threads take.
constexpr size_t kSpan = 5 * 4096;

struct Answer {
    std::string out;
    std::string err;
    int status = 0;
};

Answer Run(vhost::Host& host, const std::string& input, unsigned jobs) {
    voltaryx::BatchSettings settings;
    settings.jobs = jobs;
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Answer answer;
    answer.status = voltaryx::RunBatch(host, settings, in, out, err);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

// Lines as batch mode counts them: each line feed ends one, and bytes after
// the last make one more.
size_t InputLines(const std::string& input) {
    size_t lines = 0;
    for (const char c : input) lines += c == '\n';
    return lines + (!input.empty() && input.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vhost::Host& host = fuzzing::LoadedModule();
    const std::string piece(reinterpret_cast<const char*>(data), size);
    std::string input;
    if (!piece.empty()) {
        while (input.size() < kSpan) input += piece;
    }
    const Answer one = Run(host, input, 1);
    FUZZ_CHECK(static_cast<size_t>(std::count(one.out.begin(), one.out.end(), '\n')) == InputLines(input),
               "not one output line for every input line");
    const Answer four = Run(host, input, 4);
    FUZZ_CHECK(four.out == one.out, "four jobs answered otherwise than one");
    FUZZ_CHECK(four.err == one.err, "four jobs gave other messages than one");
    FUZZ_CHECK(four.status == one.status, "four jobs gave another exit status than one");
    fuzzing::CheckHostMemory(host);
    return 0;
}
