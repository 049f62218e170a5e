// Cost of calls through the substitute host against the bare call of the
// same export: CR, every worksheet function with its first reference
// formula of plain numbers, the thread-safe functions on 1 to all cores,
// ResistorParallel over ranges, and loading CSV sheets of growing size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "module_loader.h"
#include "reference_formulas.h"
#include "sheet.h"
#include "sheet_csv.h"
#include "text.h"
#include "typed_call.h"

namespace {

using vhost::Value;

vhost::Host& OpenHost() {
    static vhost::Host* host = [] {
        auto* h = new vhost::Host();
        std::string error;
        if (!h->Load(VOLTARYX_MODULE_PATH, error)) std::abort();
        h->RecordCalls(false);
        h->Open();
        for (int row = 0; row < 1000000; ++row) h->SetCell(row, 0, Value::Number(100 + row % 1000));
        return h;
    }();
    return *host;
}

// One call of a function with plain numbers, by the host and bare.
struct Sample {
    std::string name;
    std::vector<double> numbers;
    std::vector<Value> arguments;
    vhost::Trampoline call = nullptr;
    void* address = nullptr;
    vhost::Signature signature;
};

// "Name(1, 2.5, 3)" as a name and numbers; false for any other formula.
bool PlainNumbers(const std::string& text, Sample& sample) {
    const size_t open = text.find('(');
    if (open == std::string::npos || text.back() != ')') return false;
    sample.name = text.substr(0, open);
    std::string inside = text.substr(open + 1, text.size() - open - 2);
    size_t at = 0;
    while (at < inside.size()) {
        char* end = nullptr;
        const double x = std::strtod(inside.c_str() + at, &end);
        if (end == inside.c_str() + at) return false;
        sample.numbers.push_back(x);
        at = static_cast<size_t>(end - inside.c_str());
        while (at < inside.size() && (inside[at] == ',' || inside[at] == ' ')) ++at;
    }
    return true;
}

// The module the host loaded, for its exports (loading it again hands out
// the same module).
void* Module() {
    static void* module = [] {
        OpenHost();
        std::string error;
        return vhost::LoadModule(vhost::AbsolutePath(VOLTARYX_MODULE_PATH), error);
    }();
    return module;
}

std::vector<Sample>& Samples() {
    static std::vector<Sample> samples = [] {
        vhost::Host& host = OpenHost();
        void* module = Module();
        std::vector<Sample> all;
        for (const auto& f : reference_formulas::kFormulas) {
            Sample s;
            if (!PlainNumbers(f.text, s)) continue;
            bool seen = false;
            for (const Sample& other : all) seen = seen || other.name == s.name;
            const auto r = host.FindRegistration(vhost::Utf8ToUtf16(s.name));
            if (seen || !r) continue;
            const auto signature = vhost::ParseTypeText(r->typeText);
            if (!signature || signature->arguments.size() < s.numbers.size()) continue;
            s.signature = *signature;
            s.call = vhost::TrampolineFor(*signature);
            s.address = vhost::FindExport(module, vhost::Utf16ToUtf8(r->procedure).c_str());
            for (double x : s.numbers) s.arguments.push_back(Value::Number(x));
            all.push_back(std::move(s));
        }
        return all;
    }();
    return samples;
}

void ReleaseResult(LPXLOPER12 record) {
    using Release = void(XLL_CALL*)(LPXLOPER12);
    static const auto release = reinterpret_cast<Release>(vhost::FindExport(Module(), "xlAutoFree12"));
    if (record != nullptr && (record->xltype & xlbitDLLFree)) release(record);
}

// The bare call: the export through its exact type, numbers in the slots
// (records of numbers for U arguments), a record result handed back.
void CallBare(const Sample& s, vhost::Slot* slots, XLOPER12* records) {
    for (size_t i = 0; i < s.signature.arguments.size(); ++i) {
        const double x = i < s.numbers.size() ? s.numbers[i] : 0;
        switch (s.signature.arguments[i]) {
            case vhost::Letter::Double: slots[i].number = x; break;
            case vhost::Letter::Unsigned16: slots[i].integer = static_cast<uint16_t>(x); break;
            case vhost::Letter::Record:
                records[i].xltype = i < s.numbers.size() ? xltypeNum : xltypeMissing;
                records[i].val.num = x;
                slots[i].record = &records[i];
                break;
            case vhost::Letter::WritableText: break;
        }
    }
    const vhost::CallResult o = s.call(s.address, slots);
    if (s.signature.result == vhost::Letter::Record) {
        ReleaseResult(o.record);
    } else {
        benchmark::DoNotOptimize(o.number);
    }
}

void BM_Host(benchmark::State& state, size_t k) {
    vhost::Host& host = OpenHost();
    const Sample& s = Samples()[k];
    // Bound once, as Excel binds a formula to its function when it reads it.
    const vhost::Host::Function function = host.Bind(vhost::Utf8ToUtf16(s.name));
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(function, s.arguments));
}

void BM_Bare(benchmark::State& state, size_t k) {
    const Sample& s = Samples()[k];
    vhost::Slot slots[vhost::kMaxCallArguments];
    XLOPER12 records[vhost::kMaxCallArguments];
    for (auto _ : state) CallBare(s, slots, records);
}

// Items per second over all threads: against one thread, the speed-up.
void BM_ThreadSafeOnThreads(benchmark::State& state, size_t k) {
    BM_Host(state, k);
    state.SetItemsProcessed(state.iterations());
}

// The same without the host: how far the machine itself scales.
void BM_BareOnThreads(benchmark::State& state, size_t k) {
    BM_Bare(state, k);
    state.SetItemsProcessed(state.iterations());
}

void BM_ParallelOverRange(benchmark::State& state) {
    vhost::Host& host = OpenHost();
    const auto rows = static_cast<int32_t>(state.range(0));
    const std::vector<Value> arguments = {Value::Reference({vhost::Area{0, rows - 1, 0, 0}})};
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(u"ResistorParallel", arguments));
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ParallelOverRange)->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A CSV of `rows` records of a number and a text, read and stored as the
// command line's --sheet does.
void BM_LoadCsv(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    std::string csv;
    for (int32_t r = 0; r < rows; ++r) csv += std::to_string(r) + ".5,text " + std::to_string(r) + "\n";
    for (auto _ : state) {
        std::vector<voltaryx::SheetCell> cells;
        std::string error;
        if (!voltaryx::ReadSheetCsv(csv, cells, error)) std::abort();
        vhost::Sheet sheet;
        for (const auto& cell : cells) sheet.Set(cell.row, cell.column, cell.value, true);
        benchmark::DoNotOptimize(&sheet);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadCsv)->Arg(10000)->Arg(100000)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sheet's part of it: storing the cells read.
void BM_StoreCells(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        vhost::Sheet sheet;
        for (int32_t r = 0; r < rows; ++r) {
            sheet.Set(r, 0, Value::Number(r + 0.5), true);
            sheet.Set(r, 1, Value::Text(u"text"), true);
        }
        benchmark::DoNotOptimize(&sheet);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_StoreCells)->Arg(10000)->Arg(100000)->Arg(1048576)->Unit(benchmark::kMillisecond)->Iterations(3);

// One host and one bare benchmark per function, and the thread-safe ones
// on 1 to all cores.
const bool kRegistered = [] {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    for (size_t k = 0; k < Samples().size(); ++k) {
        const Sample& s = Samples()[k];
        benchmark::RegisterBenchmark(("Host/" + s.name).c_str(), BM_Host, k);
        benchmark::RegisterBenchmark(("Bare/" + s.name).c_str(), BM_Bare, k);
        if (!s.signature.threadSafe) continue;
        // Repeated, as a shared machine's speed varies: the report takes the
        // fastest of each.
        for (auto* b : {benchmark::RegisterBenchmark(("Threads/" + s.name).c_str(), BM_ThreadSafeOnThreads, k),
                        benchmark::RegisterBenchmark(("BareThreads/" + s.name).c_str(), BM_BareOnThreads, k)}) {
            for (int t = 1; t < cores; t *= 2) b->Threads(t);
            b->Threads(cores)->UseRealTime()->Repetitions(3);
        }
    }
    return true;
}();

}  // namespace
