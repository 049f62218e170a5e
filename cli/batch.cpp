// Batch mode: how it keeps many cores busy and still answers every line
// exactly as one thread would, in order.
//
// - Three chunks rotate. A chunk is whole lines read in blocks straight
//   into its text (BatchReader). While the helpers evaluate one chunk, the
//   calling thread writes the answers of the chunk before and reads the
//   next from what input is at hand: reading, evaluating and writing
//   overlap, and no text is copied between them. The first chunks are small
//   and each one doubles, so that evaluating starts at once; a chunk of
//   less than 4096 bytes is evaluated on the calling thread alone, so that
//   a program answered line by line through a pipe needs no helpers.
// - A chunk is cut into runs of 4096 bytes; a run is the lines that start
//   in its bytes, and each thread takes the next run. A thread finds its
//   run's lines itself, so the calling thread does no work per line, and it
//   reads text and writes output of its own, on cache lines no other thread
//   writes; a slow line holds up only its own run.
// - A run's output is one text of display texts. Notes are kept only for
//   lines whose text is not in it (not a formula, out of memory, waiting)
//   and for lines that call a name the add-in did not register, whose
//   message goes out with them; an ordinary line costs one append.
// - A formula that calls a function not registered thread-safe waits for
//   the calling thread, as Excel's multi-threaded recalculation runs such
//   functions on its main thread. The calling thread evaluates the waiting
//   lines after the helpers are done, in order, into the chunk's `waited`
//   buffer; a line's note says where its text lies there. A waiting plain
//   call keeps its function and numbers, so it is not read twice.
// - A helper that runs out of memory stops its run where it was (`resume`)
//   and the calling thread evaluates the rest; a line fails for want of
//   memory only when the calling thread has none either. The host's memory
//   budget holds for each thread apart, so what a formula gets does not
//   depend on the other threads.
// - Output that cannot be written (a full disk, a closed pipe) stops the
//   batch within the chunk at hand; input that cannot be read ends it with
//   a message.
#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "batch_reader.h"
#include "display.h"
#include "evaluate.h"
#include "formula.h"
#include "names.h"

namespace voltaryx {

namespace {

// Input read ahead for each job before a chunk is evaluated; the first
// chunks are smaller, so that evaluating starts soon, and each one after is
// twice as large, so that reading keeps ahead.
constexpr size_t kBytesPerJob = size_t{1} << 17;
constexpr size_t kFirstChunkBytes = size_t{1} << 16;
// A smaller chunk is evaluated on the calling thread alone.
constexpr size_t kBytesWorthSharing = 4096;
// Lines are evaluated in runs: those that start in the same 4096 bytes of a
// chunk go to one thread at a time, so that each thread reads text and
// writes output of its own.
constexpr size_t kRunBytes = 4096;

// Threads kept for the whole batch that run each chunk's work beside the
// calling thread.
class Helpers {
public:
    // Starts up to `count` helpers. When the system refuses a thread (a
    // process out of address space for stacks, a limit on threads), what
    // it could give leaves too little memory for the formulas themselves:
    // the batch goes on with half as many helpers as could be started, at
    // most one for each further core, and gives the same answers.
    Helpers(size_t count, BatchSettings::ThreadStarter start) {
        const size_t started = Start(count, start);
        if (started == count) return;
        Stop();
        quit_ = false;
        const size_t cores = std::max(2u, std::thread::hardware_concurrency());
        Start(std::min<size_t>(started / 2, cores - 1), start);
    }
    ~Helpers() { Stop(); }
    // Whether any helper could be started.
    bool Any() const { return !threads_.empty(); }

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
        // What the calling thread throws (no memory left to read into) goes
        // on only once the helpers are done with `work`.
        std::exception_ptr failure;
        try {
            meanwhile();
            work(0);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        if (failure) std::rethrow_exception(failure);
    }
    size_t Count() const { return threads_.size(); }

private:
    // Starts helpers until there are `count` or the system refuses one;
    // answers how many run.
    size_t Start(size_t count, BatchSettings::ThreadStarter start) {
        threads_.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            try {
                std::function<void()> serve = [this, i] { Serve(i + 1); };
                threads_.push_back(start != nullptr ? start(std::move(serve)) : std::thread(std::move(serve)));
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        return threads_.size();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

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

// Named: shown, and the formula calls a name the add-in did not register.
enum class LineResult { Shown, Named, NotAFormula, OutOfMemory, Waits };

// A line whose display text is not in its run's output: one that is not a
// formula, ran out of memory, or waits for the calling thread (and then
// gets its result there); or a line shown whose message goes with it.
struct Note {
    std::string_view text;
    size_t line = 0;    // in its run
    size_t offset = 0;  // where its display text goes in the run's output
    LineResult result = LineResult::Waits;
    // Its display text in the chunk's `waited` when it was evaluated there;
    // none for a line shown in its run's output, which is written with it.
    size_t shownBegin = 0;
    size_t shownEnd = 0;
    // A plain call that waits keeps its function and its numbers (in the
    // run's `numbers`), so that the calling thread need not read it again.
    bool plain = false;
    vhost::Host::Function function;
    size_t firstNumber = 0;
    size_t numberCount = 0;
};

constexpr size_t kNowhere = std::string::npos;

// The lines that start in one run of a chunk's bytes, evaluated by one
// thread: their display texts one after another, each with its line feed.
// On cache lines of their own, which no other thread writes meanwhile.
struct alignas(64) Run {
    std::string output;
    std::vector<Note> notes;  // in line order
    std::vector<double> numbers;
    size_t lines = 0;
    // Where a helper stopped for want of memory; the calling thread
    // evaluates the rest.
    size_t resume = kNowhere;
};

struct Chunk {
    std::string text;  // whole lines, each ending in a line feed
    std::vector<Run> runs;
    std::string waited;  // display texts of the lines the calling thread evaluated afterwards

    size_t RunCount() const { return (text.size() + kRunBytes - 1) / kRunBytes; }
};

// The line at `at` of a chunk's text, without its line feed and a carriage
// return before it, cut to kKeptLineBytes; `next` is where the next begins.
std::string_view LineAt(const std::string& text, size_t at, size_t& next) {
    const size_t feed = text.find('\n', at);
    next = feed + 1;
    size_t length = feed - at;
    if (length > kKeptLineBytes) {
        length = kKeptLineBytes;
    } else if (length > 0 && text[feed - 1] == '\r') {
        --length;
    }
    return std::string_view(text).substr(at, length);
}

// What one thread keeps from line to line: the call or tree it reads into
// and the storage of evaluation. On cache lines of its own.
struct alignas(64) Worker {
    PlainCall plain;
    BoundNames names;
    Parsed parsed;
    Evaluation evaluation;
    // The function of the last line when it was a plain call that waits.
    bool waitingPlain = false;
    vhost::Host::Function waiting;
};

// Appends the display text of the value `evaluate` gives, and a line feed;
// when it gives another result, or memory runs out, appends nothing.
template <class Evaluate>
LineResult Show(const BatchSettings& settings, std::string& shown, Evaluate&& evaluate) {
    const size_t mark = shown.size();
    try {
        vhost::Value value;
        const LineResult result = evaluate(value);
        if (result != LineResult::Shown && result != LineResult::Named) return result;
        AppendDisplayText(value, settings.raw, shown);
        shown.push_back('\n');
        return result;
    } catch (const std::bad_alloc&) {
        shown.resize(mark);
        return LineResult::OutOfMemory;
    }
}

// Evaluates one line and shows it in `shown`. With `onlyThreadSafe`, a
// formula that calls any function not registered thread-safe is left for
// the calling thread.
LineResult EvaluateLine(vhost::Host& host, const BatchSettings& settings, std::string_view text, bool onlyThreadSafe,
                     Worker& worker, std::string& shown) {
    worker.waitingPlain = false;
    return Show(settings, shown, [&](vhost::Value& value) {
        if (ReadPlainCall(text, worker.plain)) {
            const vhost::Host::Function function = worker.names.Find(host, worker.plain);
            if (onlyThreadSafe && !function.ThreadSafe()) {
                worker.waitingPlain = true;
                worker.waiting = function;
                return LineResult::Waits;
            }
            value = EvaluatePlainCall(host, function, worker.plain);
            return function ? LineResult::Shown : LineResult::Named;
        }
        ParseFormula(text, settings.references, worker.parsed);
        if (!worker.parsed.ok) return LineResult::NotAFormula;
        // A name the add-in did not register binds to no function, which is
        // not thread-safe: such a formula always comes to the calling thread.
        if (onlyThreadSafe && !CallsOnlyThreadSafe(host, worker.parsed.root)) return LineResult::Waits;
        value = EvaluateCell(host, worker.parsed.root, worker.evaluation);
        return worker.evaluation.calledUnknownName ? LineResult::Named : LineResult::Shown;
    });
}

// Evaluates a waiting line on the calling thread and shows it in `shown`.
LineResult EvaluateWaiting(vhost::Host& host, const BatchSettings& settings, const Run& run, const Note& note,
                        Worker& caller, std::string& shown) {
    if (!note.plain) return EvaluateLine(host, settings, note.text, false, caller, shown);
    return Show(settings, shown, [&](vhost::Value& value) {
        std::vector<vhost::Value>& arguments = caller.plain.arguments;
        arguments.resize(note.numberCount);
        for (size_t i = 0; i < note.numberCount; ++i) {
            arguments[i].kind = vhost::Kind::Number;
            arguments[i].number = run.numbers[note.firstNumber + i];
        }
        value = EvaluatePlainCall(host, note.function, caller.plain);
        return note.function ? LineResult::Shown : LineResult::Named;
    });
}

// Evaluates run `r` of the chunk, or the rest of it from `from`.
void EvaluateRun(vhost::Host& host, const BatchSettings& settings, bool onlyThreadSafe, Chunk& chunk, size_t r,
                 Worker& worker, size_t from = kNowhere) {
    Run& run = chunk.runs[r];
    const std::string& text = chunk.text;
    size_t at = from;
    if (at == kNowhere) {
        run.output.clear();
        run.notes.clear();
        run.numbers.clear();
        run.lines = 0;
        // The run's first line is the first that starts in its bytes.
        at = r * kRunBytes;
        if (at > 0 && text[at - 1] != '\n') at = text.find('\n', at) + 1;
    }
    run.resume = kNowhere;
    const size_t end = std::min(text.size(), (r + 1) * kRunBytes);
    while (at < end) {
        size_t next = 0;
        const std::string_view line = LineAt(text, at, next);
        const LineResult result = EvaluateLine(host, settings, line, onlyThreadSafe, worker, run.output);
        if (result != LineResult::Shown) {
            const size_t notes = run.notes.size();
            const size_t numbers = run.numbers.size();
            try {
                Note& note = run.notes.emplace_back();
                note.text = line;
                note.line = run.lines;
                note.offset = run.output.size();
                note.result = result;
                if (result == LineResult::Waits && worker.waitingPlain) {
                    note.plain = true;
                    note.function = worker.waiting;
                    note.firstNumber = numbers;
                    note.numberCount = worker.plain.arguments.size();
                    for (const vhost::Value& argument : worker.plain.arguments) run.numbers.push_back(argument.number);
                }
            } catch (const std::bad_alloc&) {
                // A helper leaves the line and the rest to the calling thread.
                if (!onlyThreadSafe) throw;
                run.notes.resize(notes);
                run.numbers.resize(numbers);
                run.resume = at;
                return;
            }
        }
        ++run.lines;
        at = next;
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
    const size_t runs = chunk.RunCount();
    if (chunk.runs.size() < runs) chunk.runs.resize(runs);
    chunk.waited.clear();
    Worker& caller = workers[0];
    if (helpers == nullptr || runs <= 1) {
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
        Run& run = chunk.runs[r];
        if (run.resume != kNowhere) EvaluateRun(host, settings, false, chunk, r, caller, run.resume);
        for (Note& note : run.notes) {
            if (note.result != LineResult::Waits) continue;
            note.shownBegin = chunk.waited.size();
            note.result = EvaluateWaiting(host, settings, run, note, caller, chunk.waited);
            note.shownEnd = chunk.waited.size();
        }
    }
}

// The message of a line that calls a name the add-in did not register.
// The registered names are read once, for the first such line.
class NameMessages {
public:
    explicit NameMessages(const vhost::Host& host) : host_(host) {}
    std::string Text(const Node& root) {
        if (!names_) names_ = std::make_unique<FunctionNames>(host_);
        return UnknownCallText(host_, *names_, root);
    }

private:
    const vhost::Host& host_;
    std::unique_ptr<FunctionNames> names_;
};

// Writes the chunk's display texts in line order, each on a line of its
// own, and a message on `err` for each line that failed or called a name
// that is not registered, numbering lines from `number`, which it moves
// past the chunk. False if any line failed.
bool WriteChunk(const BatchSettings& settings, const Chunk& chunk, Worker& caller, NameMessages& messages,
                size_t& number, std::ostream& out, std::ostream& err) {
    bool ok = true;
    for (size_t r = 0; r < chunk.RunCount(); ++r) {
        const Run& run = chunk.runs[r];
        size_t at = 0;
        for (const Note& note : run.notes) {
            out.write(run.output.data() + at, static_cast<std::streamsize>(note.offset - at));
            at = note.offset;
            if (note.result == LineResult::Named) {
                // Read again for the message: few lines need one.
                ParseFormula(note.text, settings.references, caller.parsed);
                err << "voltaryx: line " << (number + note.line) << ", " << messages.Text(caller.parsed.root) << "\n";
            }
            if (note.result == LineResult::Shown || note.result == LineResult::Named) {
                out.write(chunk.waited.data() + note.shownBegin,
                          static_cast<std::streamsize>(note.shownEnd - note.shownBegin));
                continue;
            }
            err << "voltaryx: line " << (number + note.line) << ", ";
            if (note.result == LineResult::NotAFormula) {
                // Read again for the message: few lines need one.
                ParseFormula(note.text, settings.references, caller.parsed);
                err << FormulaErrorText(caller.parsed.error) << "\n";
            } else {
                err << "not enough memory to evaluate this formula\n";
            }
            out << '\n';
            ok = false;
        }
        out.write(run.output.data() + at, static_cast<std::streamsize>(run.output.size() - at));
        number += run.lines;
    }
    return ok;
}

}  // namespace

int RunBatch(vhost::Host& host, const BatchSettings& settings, std::istream& in, std::ostream& out,
             std::ostream& err) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return 0;
    const unsigned jobs = std::max(1u, settings.jobs);
    // Read ahead for the threads that run: fewer than asked when the
    // system refused some.
    size_t chunkBytes = kBytesPerJob * jobs;
    size_t limit = std::min(chunkBytes, kFirstChunkBytes);
    BatchReader reader(*buffer);
    // One worker for each thread, made before the helpers and so destroyed
    // after them.
    std::vector<Worker> workers(jobs);
    // The helpers start with the first chunk worth sharing: a pipe that
    // answers line by line needs none.
    std::unique_ptr<Helpers> helpers;
    bool triedHelpers = false;
    int status = 0;
    size_t number = 1;  // of the next line to answer
    NameMessages messages(host);

    const auto write = [&](Chunk& chunk) {
        // Once the output has failed (a full disk, a closed pipe) nothing
        // more is written; the batch stops after the chunk at hand.
        if (out && !WriteChunk(settings, chunk, workers[0], messages, number, out, err)) status = 1;
        chunk.text.clear();
    };
    // While the helpers evaluate one chunk, the calling thread writes the
    // answers of the one before and reads the next from what input is at
    // hand.
    Chunk chunks[3];
    size_t current = 0;
    Chunk* answered = nullptr;  // evaluated, not yet written
    reader.Read(chunks[current].text, limit, true);
    while (!chunks[current].text.empty()) {
        Chunk& chunk = chunks[current];
        Chunk& next = chunks[(current + 1) % 3];
        next.text.clear();
        if (!triedHelpers && jobs > 1 && chunk.text.size() >= kBytesWorthSharing) {
            triedHelpers = true;
            helpers = std::make_unique<Helpers>(jobs - 1, settings.startThread);
            chunkBytes = kBytesPerJob * (helpers->Count() + 1);
            if (!helpers->Any()) helpers.reset();
        }
        EvaluateChunk(host, settings, helpers.get(), workers, chunk, [&] {
            if (answered != nullptr) write(*std::exchange(answered, nullptr));
            limit = std::min(chunkBytes, 2 * limit);
            reader.Read(next.text, limit, false);
        });
        if (answered != nullptr) write(*answered);
        answered = &chunk;
        current = (current + 1) % 3;
        if (!out) break;
        if (chunks[current].text.empty()) {
            // All that was read is answered: before reading on, which could
            // wait, the answers go out.
            write(*std::exchange(answered, nullptr));
            if (reader.Ended() || reader.WouldWait()) {
                err.flush();
                out.flush();
            }
            if (!out) break;
            reader.Read(chunks[current].text, limit, true);
        }
    }
    err.flush();
    out.flush();
    if (reader.Failed()) {
        err << "voltaryx: cannot read the formulas from the standard input\n";
        err.flush();
        return kInputFailed;
    }
    return status;
}

}  // namespace voltaryx
