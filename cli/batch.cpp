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

// Where a line of a chunk lies in the chunk's text.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};

enum class Outcome { Shown, NotAFormula, OutOfMemory, Waits };

// A line whose display text is not in its run's output: one that is not a
// formula, ran out of memory, or waits for the calling thread (and then
// gets its outcome there).
struct Note {
    size_t line = 0;    // in the chunk
    size_t offset = 0;  // where its text goes in the run's output
    Outcome outcome = Outcome::Waits;
    std::string shown;  // its display text and line feed, once shown
    std::string error;  // why it is not a formula
};

// Consecutive lines of a chunk evaluated by one thread: their display
// texts one after another, each with its line feed. On cache lines of
// their own, which no other thread writes meanwhile.
struct alignas(64) Run {
    std::string output;
    std::vector<Note> notes;  // in line order, room for every line reserved
};

// Lines evaluated by one thread at a time: fewer claims, and each thread
// works on text and output of its own.
constexpr size_t kLinesPerRun = 64;

struct Chunk {
    std::string text;  // the lines one after another
    std::vector<Span> lines;
    size_t count = 0;
    std::vector<Run> runs;

    std::string_view Text(size_t line) const {
        return std::string_view(text).substr(lines[line].begin, lines[line].end - lines[line].begin);
    }
    size_t RunCount() const { return (count + kLinesPerRun - 1) / kLinesPerRun; }
    // Runs for the lines read, each with room for all its notes, so that
    // noting a line needs no memory.
    void MakeRuns() {
        while (runs.size() < RunCount()) {
            runs.emplace_back();
            runs.back().notes.reserve(kLinesPerRun);
        }
    }
};

// What one thread keeps from line to line: the call or tree it reads into,
// the storage of evaluation and the text of its last error. On cache lines
// of its own.
struct alignas(64) Worker {
    PlainCall plain;
    std::u16string name;
    Parsed parsed;
    Evaluation evaluation;
    std::string error;
};

// Evaluates one line and appends its display text and a line feed to
// `shown`. A line that is not a formula (why: in the worker's error), or
// whose values do not fit in memory, appends nothing. With
// `onlyThreadSafe`, a formula that calls any function not registered
// thread-safe is left for the calling thread.
Outcome EvaluateLine(vhost::Host& host, const BatchSettings& settings, std::string_view text, bool onlyThreadSafe,
                     Worker& worker, std::string& shown) {
    const size_t mark = shown.size();
    try {
        vhost::Value value;
        if (ReadPlainCall(text, worker.plain)) {
            const vhost::Host::Function function = BindPlainCall(host, worker.plain, worker.name);
            if (onlyThreadSafe && !function.ThreadSafe()) return Outcome::Waits;
            value = EvaluatePlainCall(host, function, worker.plain);
        } else {
            ParseFormula(text, settings.references, worker.parsed);
            if (!worker.parsed.ok) {
                worker.error = FormulaErrorText(worker.parsed.error);
                return Outcome::NotAFormula;
            }
            if (onlyThreadSafe && !CallsOnlyThreadSafe(host, worker.parsed.root)) return Outcome::Waits;
            value = EvaluateCell(host, worker.parsed.root, worker.evaluation);
        }
        AppendDisplayText(value, settings.raw, shown);
        shown.push_back('\n');
        return Outcome::Shown;
    } catch (const std::bad_alloc&) {
        shown.resize(mark);
        return Outcome::OutOfMemory;
    }
}

// A line's outcome other than its text into its note; noting takes no
// memory.
void Record(Outcome outcome, Worker& worker, Note& note) {
    note.outcome = outcome;
    if (outcome == Outcome::NotAFormula) std::swap(note.error, worker.error);
}

// Evaluates run `r` of the chunk.
void EvaluateRun(vhost::Host& host, const BatchSettings& settings, bool onlyThreadSafe, Chunk& chunk, size_t r,
                 Worker& worker) {
    Run& run = chunk.runs[r];
    run.output.clear();
    run.notes.clear();
    const size_t last = std::min(chunk.count, (r + 1) * kLinesPerRun);
    for (size_t line = r * kLinesPerRun; line < last; ++line) {
        const Outcome outcome = EvaluateLine(host, settings, chunk.Text(line), onlyThreadSafe, worker, run.output);
        if (outcome == Outcome::Shown) continue;
        // Room was reserved: a note takes no memory.
        run.notes.emplace_back();
        Note& note = run.notes.back();
        note.line = line;
        note.offset = run.output.size();
        note.shown.clear();
        note.error.clear();
        Record(outcome, worker, note);
    }
}

// Evaluates the chunk's runs on the calling thread and the helpers; each
// thread takes the next run, so slow lines do not hold up the others. As in
// Excel's multi-threaded recalculation, only formulas that call nothing but
// thread-safe functions run on the helpers; the others are evaluated
// afterwards on the calling thread, in order. With helpers, the calling
// thread first does `meanwhile`, while they have started.
void EvaluateChunk(vhost::Host& host, const BatchSettings& settings, Helpers* helpers, std::vector<Worker>& workers,
                   Chunk& chunk, const std::function<void()>& meanwhile) {
    chunk.MakeRuns();
    const size_t runs = chunk.RunCount();
    Worker& caller = workers[0];
    if (helpers == nullptr || chunk.count <= 1) {
        for (size_t r = 0; r < runs; ++r) EvaluateRun(host, settings, false, chunk, r, caller);
        return;
    }
    std::atomic<size_t> next{0};
    const std::function<void(size_t)> work = [&](size_t thread) {
        for (size_t r; (r = next.fetch_add(1, std::memory_order_relaxed)) < runs;) {
            EvaluateRun(host, settings, true, chunk, r, workers[thread]);
        }
    };
    helpers->Run(work, meanwhile);
    for (size_t r = 0; r < runs; ++r) {
        for (Note& note : chunk.runs[r].notes) {
            if (note.outcome == Outcome::Waits) Record(EvaluateLine(host, settings, chunk.Text(note.line), false, caller, note.shown), caller, note);
        }
    }
}

// The chunk's display texts in line order, each on a line of its own, and
// a message on `err` for each line that failed; false if any did.
bool WriteChunk(const Chunk& chunk, size_t firstNumber, std::ostream& out, std::ostream& err) {
    bool ok = true;
    for (size_t r = 0; r < chunk.RunCount(); ++r) {
        const Run& run = chunk.runs[r];
        size_t at = 0;
        for (const Note& note : run.notes) {
            out.write(run.output.data() + at, static_cast<std::streamsize>(note.offset - at));
            at = note.offset;
            if (note.outcome == Outcome::Shown) {
                out << note.shown;
                continue;
            }
            const bool memory = note.outcome == Outcome::OutOfMemory;
            err << "voltaryx: line " << (firstNumber + note.line) << ", "
                << (memory ? "not enough memory to evaluate this formula" : note.error) << "\n";
            out << '\n';
            ok = false;
        }
        out.write(run.output.data() + at, static_cast<std::streamsize>(run.output.size() - at));
    }
    return ok;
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
            Span& line = chunk.lines[chunk.count];
            line.begin = chunk.text.size();
            if (!reader.Next(chunk.text)) {
                ended = true;
                break;
            }
            line.end = chunk.text.size();
            // A byte-order mark may open the input.
            if (read == 0 && chunk.Text(chunk.count).substr(0, 3) == "\xEF\xBB\xBF") line.begin += 3;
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
        EvaluateChunk(host, settings, helpers.get(), workers, chunk, [&] { readChunk(next, false); });
        if (!WriteChunk(chunk, number + 1, out, err)) status = 1;
        number += chunk.count;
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
