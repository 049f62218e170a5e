// Cost of GetVminIc over peaks from 10 V to 1 MV and up to 2^50 V (the
// highest whose search falls), with capacitors from one too small for any
// minimum to one that holds the first candidate; and its search against
// the one-candidate-at-a-time search at 230 V mains.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "exports.h"
#include "ripple_reference.h"
#include "ripple_search.h"

namespace {

constexpr double kF = 50;
constexpr double kP = 10;

// The mains voltage whose full-wave peak is Vpk (to rounding).
double MainsFor(double Vpk) { return (Vpk + 1.4) / 1.414; }

struct Capacitor {
    const char* name;
    double minimum;  // wanted minimum over the peak; the capacitor is GetCin's times `scale`
    double scale;
};

const Capacitor kCapacitors[] = {
    {"too_small_for_0V", 0, 1 - 1e-9},
    {"holds_0V", 0, 1},
    {"holds_50%", 0.5, 1},
    {"holds_90%", 0.9, 1},
    {"holds_99.99%", 0.9999, 1},
    {"huge", 0.9999, 1e6},
};

const double kPeaks[] = {10, 100, 230 * 1.414 - 1.4, 1e3, 1e4, 1e5, 1e6, 1e9, 1e12, 0x1p50};

void GetVminIcAt(benchmark::State& state, double Vin, double Cin) {
    for (auto _ : state) {
        LPXLOPER12 const r = GetVminIc(Vin, kF, kP, Cin, 1);
        benchmark::DoNotOptimize(r);
        xlAutoFree12(r);
    }
}

// The two searches alone at 230 V mains with a 4.7 uF capacitor.
ripple::Reservoir Mains230() {
    const double Vpk = 230 * 1.414 - 1.4;
    return {Vpk, kF, kP, 1 / kF / 4, 4.7 / 1000000};
}

void BM_Search230V(benchmark::State& state) {
    const ripple::Reservoir r = Mains230();
    for (auto _ : state) benchmark::DoNotOptimize(ripple::FindMinimum(r));
}
BENCHMARK(BM_Search230V);

void BM_StepByStepSearch230V(benchmark::State& state) {
    const ripple::Reservoir r = Mains230();
    for (auto _ : state) benchmark::DoNotOptimize(ripple_reference::StepByStepMinimum(r));
}
BENCHMARK(BM_StepByStepSearch230V);

void BM_GetVminIc230V(benchmark::State& state) { GetVminIcAt(state, 230, 4.7); }
BENCHMARK(BM_GetVminIc230V);

const bool kGridRegistered = [] {
    for (double Vpk : kPeaks) {
        for (const Capacitor& c : kCapacitors) {
            const double Vin = MainsFor(Vpk);
            const double Cin = GetCin(Vin, kF, kP, c.minimum * Vpk, 1) * c.scale;
            char name[96];
            std::snprintf(name, sizeof name, "GetVminIc/Vpk=%.3g/%s", Vpk, c.name);
            benchmark::RegisterBenchmark(name, GetVminIcAt, Vin, Cin);
        }
    }
    return true;
}();

}  // namespace
