// Batch mode on arbitrary input, repeated until it spans several threads'
// share of a chunk, with a small sheet loaded so that lines may refer to
// cells and ranges of any size. What must hold: every input line gets
// exactly one output line; four jobs give what one job gives, the messages
// and the exit status included, however the lines fall on the threads'
// ranges, whichever of them must wait for the calling thread, and whatever
// host memory the other threads hold; all host memory comes back. The one
// job reads its input from a real pipe, as the tool reads standard input,
// through the C++ library's file buffer over the pipe's descriptor.
#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>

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

// The sheet's host, with a budget small enough that a large range's
// coercion is refused (on every job count alike).
vhost::Host& HostWithSheet() {
    static vhost::Host& host = [] () -> vhost::Host& {
        vhost::Host& h = fuzzing::SheetHost();
        h.SetMemoryBudget(size_t{1} << 20);
        return h;
    }();
    return host;
}

Answer Run(vhost::Host& host, std::istream& in, unsigned jobs) {
    voltaryx::BatchSettings settings;
    settings.jobs = jobs;
    settings.references = true;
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

// The batch run on one job with its input written into a pipe by a thread
// of its own.
Answer RunFromPipe(vhost::Host& host, const std::string& input) {
    int ends[2];
    FUZZ_CHECK(pipe(ends) == 0, "no pipe");
    std::thread writer([&] {
        for (size_t done = 0; done < input.size();) {
            const ssize_t n = write(ends[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(ends[1]);
    });
    Answer answer;
    {
        __gnu_cxx::stdio_filebuf<char> buffer(ends[0], std::ios::in);
        std::istream in(&buffer);
        answer = Run(host, in, 1);
    }
    writer.join();
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vhost::Host& host = HostWithSheet();
    const std::string piece(reinterpret_cast<const char*>(data), size);
    std::string input;
    if (!piece.empty()) {
        while (input.size() < kSpan) input += piece;
    }
    const Answer one = RunFromPipe(host, input);
    FUZZ_CHECK(static_cast<size_t>(std::count(one.out.begin(), one.out.end(), '\n')) == InputLines(input),
               "not one output line for every input line");
    std::istringstream text(input);
    const Answer four = Run(host, text, 4);
    FUZZ_CHECK(four.out == one.out, "four jobs answered otherwise than one");
    FUZZ_CHECK(four.err == one.err, "four jobs gave other messages than one");
    FUZZ_CHECK(four.status == one.status, "four jobs gave another exit status than one");
    fuzzing::CheckHostMemory(host);
    return 0;
}
