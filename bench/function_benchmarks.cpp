// Cost of the worksheet functions called directly: the ripple search of
// GetVminIc (about ten candidates per volt of peak), text formatting, and a
// plain double function for scale.
#include <benchmark/benchmark.h>

#include "exports.h"

namespace {

void ReleaseResult(LPXLOPER12 record) { xlAutoFree12(record); }

// 220 V mains with a small capacitor: some hundred candidates.
void BM_GetVminIcSmallCapacitor(benchmark::State& state) {
    for (auto _ : state) {
        LPXLOPER12 const r = GetVminIc(220, 50, 10, 4.7, 1);
        benchmark::DoNotOptimize(r);
        ReleaseResult(r);
    }
}
BENCHMARK(BM_GetVminIcSmallCapacitor);

// A capacitor too small for any minimum: the search runs down to 0 V,
// about 3100 candidates.
void BM_GetVminIcWholeSearch(benchmark::State& state) {
    for (auto _ : state) {
        LPXLOPER12 const r = GetVminIc(220, 50, 1000, 1, 1);
        benchmark::DoNotOptimize(r);
        ReleaseResult(r);
    }
}
BENCHMARK(BM_GetVminIcWholeSearch);

// The bound of the search: a peak so high that the plain search would run
// for many millions of candidates.
void BM_GetVminIcBoundedSearch(benchmark::State& state) {
    for (auto _ : state) {
        LPXLOPER12 const r = GetVminIc(1e7, 50, 1e9, 1, 1);
        benchmark::DoNotOptimize(r);
        ReleaseResult(r);
    }
}
BENCHMARK(BM_GetVminIcBoundedSearch)->Unit(benchmark::kMillisecond);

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
