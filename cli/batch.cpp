#include "batch.h"

#include <algorithm>
#include <atomic>
#include <istream>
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
constexpr size_t kLinesPerJob = 512;

// One line without its line feed and a trailing carriage return; false at
// the end of the input.
bool ReadLine(std::streambuf& buffer, std::string& line) {
    line.clear();
    bool any = false;
    bool cut = false;
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        any = true;
        if (c == '\n') break;
        if (line.size() < kKeptLineBytes) {
            line.push_back(static_cast<char>(c));
        } else {
            cut = true;
        }
    }
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Whether reading on could wait for input that has not arrived yet (or the
// input has ended).
bool InputWouldWait(std::streambuf& buffer) { return buffer.in_avail() <= 0; }

struct Line {
    std::string text;
    Parsed parsed;
    bool deferred = false;  // calls a function that is not thread-safe
    std::string output;
    std::string error;  // empty when the line was a formula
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
void EvaluateParsed(vhost::Host& host, const BatchSettings& settings, Line& line) {
    try {
        line.output = DisplayText(EvaluateCell(host, line.parsed.root), settings.raw);
    } catch (const std::bad_alloc&) {
        line.output.clear();
        line.error = "not enough memory to evaluate this formula";
    }
}

// Parses a line and evaluates it unless it must wait for the calling thread.
void ParseLine(vhost::Host& host, const BatchSettings& settings, const std::vector<std::u16string>* threadSafe,
               Line& line) {
    line.output.clear();
    line.error.clear();
    line.deferred = false;
    line.parsed = ParseFormula(line.text, settings.references);
    if (!line.parsed.ok) {
        line.error = FormulaErrorText(line.parsed.error);
        return;
    }
    if (threadSafe != nullptr && !CallsOnlyThreadSafe(line.parsed.root, *threadSafe)) {
        line.deferred = true;
        return;
    }
    EvaluateParsed(host, settings, line);
}

// Evaluates lines[0, count) on up to `jobs` threads; each thread takes the
// next line, so slow lines do not hold up the others. As in Excel's
// multi-threaded recalculation, only formulas that call nothing but
// thread-safe functions run on the extra threads; the others are evaluated
// afterwards on the calling thread, in order.
void EvaluateChunk(vhost::Host& host, const BatchSettings& settings, const std::vector<std::u16string>& threadSafe,
                   std::vector<Line>& lines, size_t count) {
    const size_t threads = std::min<size_t>(settings.jobs, count);
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) ParseLine(host, settings, nullptr, lines[i]);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            ParseLine(host, settings, &threadSafe, lines[i]);
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    for (size_t i = 0; i < count; ++i) {
        if (lines[i].deferred) EvaluateParsed(host, settings, lines[i]);
    }
}

}  // namespace

int RunBatch(vhost::Host& host, const BatchSettings& settings, std::istream& in, std::ostream& out,
             std::ostream& err) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return 0;
    const size_t chunkLines = kLinesPerJob * std::max(1u, settings.jobs);
    std::vector<Line> lines(chunkLines);
    std::string results;
    const std::vector<std::u16string> threadSafe = ThreadSafeNames(host);
    int status = 0;
    size_t number = 0;
    bool ended = false;
    while (!ended) {
        // Read ahead while input is at hand, up to a chunk.
        size_t count = 0;
        bool wait = false;
        while (count < chunkLines) {
            if (!ReadLine(*buffer, lines[count].text)) {
                ended = true;
                break;
            }
            // A byte-order mark may open the input.
            if (number + count == 0 && lines[0].text.rfind("\xEF\xBB\xBF", 0) == 0) lines[0].text.erase(0, 3);
            ++count;
            if (InputWouldWait(*buffer)) {
                wait = true;
                break;
            }
        }
        EvaluateChunk(host, settings, threadSafe, lines, count);
        results.clear();
        for (size_t i = 0; i < count; ++i) {
            Line& line = lines[i];
            if (!line.error.empty()) {
                err << "voltaryx: line " << (number + i + 1) << ", " << line.error << "\n";
                status = 1;
            }
            results += line.output;
            results += '\n';
        }
        number += count;
        out.write(results.data(), static_cast<std::streamsize>(results.size()));
        if (wait || ended) {
            err.flush();
            out.flush();
        }
    }
    return status;
}

}  // namespace voltaryx
