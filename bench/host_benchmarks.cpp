// Cost of calls through the substitute host, as the command line and the
// tests make them: a plain call by type text, and ResistorParallel over a
// range of cells, which coerces the range through the host.
#include <benchmark/benchmark.h>

#include <string>

#include "host.h"

namespace {

vhost::Host& OpenHost() {
    static vhost::Host* host = [] {
        auto* h = new vhost::Host();
        std::string error;
        if (!h->Load(VOLTARYX_MODULE_PATH, error)) std::abort();
        h->RecordCalls(false);
        h->Open();
        for (int row = 0; row < 1000; ++row) h->SetCell(row, 0, vhost::Value::Number(100 + row));
        return h;
    }();
    return *host;
}

void BM_CallByTypeText(benchmark::State& state) {
    vhost::Host& host = OpenHost();
    const std::vector<vhost::Value> arguments = {vhost::Value::Number(1), vhost::Value::Number(1)};
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(u"CR", arguments));
}
BENCHMARK(BM_CallByTypeText);

void BM_ParallelOverRange(benchmark::State& state) {
    vhost::Host& host = OpenHost();
    const auto rows = static_cast<int32_t>(state.range(0));
    const std::vector<vhost::Value> arguments = {vhost::Value::Reference({vhost::Area{0, rows - 1, 0, 0}})};
    for (auto _ : state) benchmark::DoNotOptimize(host.Call(u"ResistorParallel", arguments));
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ParallelOverRange)->Arg(10)->Arg(1000);

}  // namespace
