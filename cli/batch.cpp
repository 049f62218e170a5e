#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "display.h"
#include "evaluate.h"
#include "formula.h"
#include "text.h"

namespace voltaryx {

namespace {

// A line longer than this cannot be a formula: 8193 characters of at most
// four bytes each are kept, enough to tell so; the rest is skipped.
constexpr size_t kKeptLineBytes = 4 * (kMaxFormulaCharacters + 1);
// Lines read ahead for each job before a chunk is evaluated.
constexpr size_t kLinesPerJob = 2048;
// A chunk of fewer lines is evaluated on the calling thread alone.
constexpr size_t kLinesWorthSharing = 64;
// Input taken from the stream at most at once.
constexpr size_t kBlockBytes = size_t{1} << 16;

// Lines from a stream, taken from it in blocks of what is at hand, so that
// no read waits for more input than one line needs.
class LineReader {
public:
    explicit LineReader(std::streambuf& in) : in_(in), block_(kBlockBytes) {}

    // Appends one line to `text`, without its line feed and a trailing
    // carriage return; false at the end of the input.
    bool Next(std::string& text) {
        const size_t begin = text.size();
        bool any = false;
        bool cut = false;
        for (;;) {
            if (at_ == size_ && !Fill()) break;
            any = true;
            const char* start = block_.data() + at_;
            const size_t left = size_ - at_;
            const auto* feed = static_cast<const char*>(std::memchr(start, '\n', left));
            const size_t length = feed != nullptr ? static_cast<size_t>(feed - start) : left;
            const size_t room = kKeptLineBytes - (text.size() - begin);
            if (length > room) cut = true;
            text.append(start, std::min(length, room));
            at_ += length;
            if (feed != nullptr) {
                ++at_;
                break;
            }
        }
        if (!cut && text.size() > begin && text.back() == '\r') text.pop_back();
        return any;
    }

    // Whether reading on could wait for input that has not arrived yet (or
    // the input has ended).
    bool WouldWait() { return at_ == size_ && in_.in_avail() <= 0; }

private:
    // Takes what the stream holds at hand, or waits for some; false at the
    // end of the input.
    bool Fill() {
        at_ = size_ = 0;
        std::streamsize ready = in_.in_avail();
        if (ready <= 0) {
            if (in_.sgetc() == std::char_traits<char>::eof()) return false;
            ready = std::max<std::streamsize>(1, in_.in_avail());
        }
        const std::streamsize got =
            in_.sgetn(block_.data(), std::min(ready, static_cast<std::streamsize>(block_.size())));
        size_ = got > 0 ? static_cast<size_t>(got) : 0;
        return size_ > 0;
    }

    std::streambuf& in_;
    std::vector<char> block_;
    size_t at_ = 0;
    size_t size_ = 0;
};

// Threads kept for the whole batch that run each chunk's work beside the
// calling thread.
class Helpers {
public:
    explicit Helpers(size_t count) {
        threads_.reserve(count);
        for (size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { Serve(i + 1); });
    }
    ~Helpers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs `work` on every helper as work(1), work(2) and so on, then
    // `meanwhile` and work(0) on the calling thread; returns when all have
    // returned.
    void Run(const std::function<void(size_t)>& work, const std::function<void()>& meanwhile) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            running_ = threads_.size();
            ++round_;
        }
        start_.notify_all();
        meanwhile();
        work(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    void Serve(size_t index) {
        size_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            start_.wait(lock, [&] { return quit_ || round_ != seen; });
            if (quit_) return;
            seen = round_;
            const std::function<void(size_t)>& work = *work_;
            lock.unlock();
            work(index);
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t running_ = 0;
    size_t round_ = 0;
    bool quit_ = false;
};

// A line of the chunk being evaluated: its text in the chunk's text, and
// what it gives.
struct Line {
    size_t begin = 0;
    size_t length = 0;
    bool deferred = false;           // calls a function that is not thread-safe
    std::unique_ptr<Parsed> parsed;  // the tree of a deferred line
    std::string output;
    std::string error;  // empty when the line was a formula
};

struct Chunk {
    std::string text;  // the lines one after another
    std::vector<Line> lines;
    size_t count = 0;

    std::string_view Text(const Line& line) const { return std::string_view(text).substr(line.begin, line.length); }
};

// The names of the functions the add-in registered as thread-safe.
std::vector<std::u16string> ThreadSafeNames(const vhost::Host& host) {
    std::vector<std::u16string> names;
    for (const vhost::Registration& r : host.Registrations()) {
        if (r.signature.threadSafe) names.push_back(r.functionText);
    }
    return names;
}

bool CallsOnlyThreadSafe(const Node& node, const std::vector<std::u16string>& threadSafe) {
    if (node.kind == NodeKind::Call &&
        std::none_of(threadSafe.begin(), threadSafe.end(),
                     [&](const std::u16string& name) { return vhost::SameNameIgnoringCase(name, node.name); })) {
        return false;
    }
    return std::all_of(node.arguments.begin(), node.arguments.end(),
                       [&](const Node& argument) { return CallsOnlyThreadSafe(argument, threadSafe); });
}

// Evaluates a parsed line; a formula whose values do not fit in memory is
// that formula's failure, and the next line is evaluated as usual.
// What one thread keeps from line to line: the tree it reads into and the
// storage of evaluation. Each on cache lines of its own, which no other
// thread writes.
struct alignas(64) Worker {
    Parsed parsed;
    Evaluation evaluation;
};

void EvaluateParsed(vhost::Host& host, const BatchSettings& settings, const Parsed& parsed, Worker& worker,
                    Line& line) {
    try {
        AppendDisplayText(EvaluateCell(host, parsed.root, worker.evaluation), settings.raw, line.output);
    } catch (const std::bad_alloc&) {
        line.output.clear();
        line.error = "not enough memory to evaluate this formula";
    }
}

// Parses a line and evaluates it, unless it must wait for the calling
// thread: then it keeps its tree.
void ParseLine(vhost::Host& host, const BatchSettings& settings, const std::vector<std::u16string>* threadSafe,
               const Chunk& chunk, Worker& worker, Line& line) {
    Parsed& parsed = worker.parsed;
    line.output.clear();
    line.error.clear();
    line.deferred = false;
    ParseFormula(chunk.Text(line), settings.references, parsed);
    if (!parsed.ok) {
        line.error = FormulaErrorText(parsed.error);
        return;
    }
    if (threadSafe != nullptr && !CallsOnlyThreadSafe(parsed.root, *threadSafe)) {
        line.deferred = true;
        if (line.parsed == nullptr) line.parsed = std::make_unique<Parsed>();
        std::swap(*line.parsed, parsed);
        return;
    }
    EvaluateParsed(host, settings, parsed, worker, line);
}

// Evaluates the chunk's lines on the calling thread and the helpers; each
// thread takes the next few lines, so slow lines do not hold up the others.
// As in Excel's multi-threaded recalculation, only formulas that call
// nothing but thread-safe functions run on the helpers; the others are
// evaluated afterwards on the calling thread, in order. With helpers, the
// calling thread first does `meanwhile`, while they have started.
void EvaluateChunk(vhost::Host& host, const BatchSettings& settings, const std::vector<std::u16string>& threadSafe,
                   Helpers* helpers, std::vector<Worker>& workers, Chunk& chunk,
                   const std::function<void()>& meanwhile) {
    const size_t count = chunk.count;
    Worker& caller = workers[0];
    if (helpers == nullptr || count <= 1) {
        for (size_t i = 0; i < count; ++i) ParseLine(host, settings, nullptr, chunk, caller, chunk.lines[i]);
        return;
    }
    // Lines are claimed a few at a time: fewer claims, and neighbours share
    // cache lines.
    constexpr size_t kLinesPerClaim = 16;
    std::atomic<size_t> next{0};
    const std::function<void(size_t)> work = [&](size_t thread) {
        Worker& worker = workers[thread];
        for (size_t first; (first = next.fetch_add(kLinesPerClaim, std::memory_order_relaxed)) < count;) {
            const size_t last = std::min(count, first + kLinesPerClaim);
            for (size_t i = first; i < last; ++i) ParseLine(host, settings, &threadSafe, chunk, worker, chunk.lines[i]);
        }
    };
    helpers->Run(work, meanwhile);
    for (size_t i = 0; i < count; ++i) {
        Line& line = chunk.lines[i];
        if (line.deferred) EvaluateParsed(host, settings, *line.parsed, caller, line);
    }
}

}  // namespace

int RunBatch(vhost::Host& host, const BatchSettings& settings, std::istream& in, std::ostream& out,
             std::ostream& err) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return 0;
    const size_t chunkLines = kLinesPerJob * std::max(1u, settings.jobs);
    LineReader reader(*buffer);
    // One worker for each thread, made before the helpers and so destroyed
    // after them.
    std::vector<Worker> workers(std::max(1u, settings.jobs));
    // The helpers start with the first chunk worth sharing: a pipe that
    // answers line by line needs none.
    std::unique_ptr<Helpers> helpers;
    std::string results;
    const std::vector<std::u16string> threadSafe = ThreadSafeNames(host);
    int status = 0;
    size_t number = 0;  // lines answered
    size_t read = 0;    // lines read
    bool ended = false;

    // Reads lines into `chunk`, up to a chunk, while input is at hand; with
    // `mayWait` the first line may wait for input. Lines are made as the
    // input needs them: a short input needs few.
    const auto readChunk = [&](Chunk& chunk, bool mayWait) {
        chunk.count = 0;
        chunk.text.clear();
        while (!ended && chunk.count < chunkLines && (mayWait || !reader.WouldWait())) {
            mayWait = false;
            if (chunk.count == chunk.lines.size()) chunk.lines.emplace_back();
            Line& line = chunk.lines[chunk.count];
            line.begin = chunk.text.size();
            if (!reader.Next(chunk.text)) {
                ended = true;
                break;
            }
            line.length = chunk.text.size() - line.begin;
            // A byte-order mark may open the input.
            if (read == 0 && chunk.Text(line).substr(0, 3) == "\xEF\xBB\xBF") {
                line.begin += 3;
                line.length -= 3;
            }
            ++chunk.count;
            ++read;
        }
    };

    // While the helpers evaluate one chunk, the calling thread reads the
    // next from what input is at hand.
    Chunk chunks[2];
    size_t current = 0;
    readChunk(chunks[current], true);
    while (chunks[current].count > 0) {
        Chunk& chunk = chunks[current];
        Chunk& next = chunks[1 - current];
        next.count = 0;
        if (helpers == nullptr && settings.jobs > 1 && chunk.count >= kLinesWorthSharing) {
            helpers = std::make_unique<Helpers>(settings.jobs - 1);
        }
        EvaluateChunk(host, settings, threadSafe, helpers.get(), workers, chunk, [&] { readChunk(next, false); });
        results.clear();
        for (size_t i = 0; i < chunk.count; ++i) {
            const Line& line = chunk.lines[i];
            if (!line.error.empty()) {
                err << "voltaryx: line " << (number + i + 1) << ", " << line.error << "\n";
                status = 1;
            }
            results += line.output;
            results += '\n';
        }
        number += chunk.count;
        out.write(results.data(), static_cast<std::streamsize>(results.size()));
        current = 1 - current;
        if (chunks[current].count == 0) {
            // All that was read is answered: before reading on, which could
            // wait, the answers go out.
            if (ended || reader.WouldWait()) {
                err.flush();
                out.flush();
            }
            readChunk(chunks[current], true);
        }
    }
    err.flush();
    out.flush();
    return status;
}

}  // namespace voltaryx
