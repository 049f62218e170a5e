// Cost of the worksheet functions called directly: text formatting and a
// plain double function for scale (GetVminIc has rectifier_benchmarks).
#include <benchmark/benchmark.h>

#include "exports.h"

namespace {

void ReleaseResult(LPXLOPER12 record) { xlAutoFree12(record); }

void BM_LClpft(benchmark::State& state) {
    for (auto _ : state) {
        LPXLOPER12 const r = LClpft(150, 40, 50, 0);
        benchmark::DoNotOptimize(r);
        ReleaseResult(r);
    }
}
BENCHMARK(BM_LClpft);

void BM_RacSquare(benchmark::State& state) {
    double f = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RacSquare(1, 1, f, 20, 0));
    }
}
BENCHMARK(BM_RacSquare);

}  // namespace
