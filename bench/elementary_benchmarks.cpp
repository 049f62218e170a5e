// The add-in's correctly rounded elementary functions against the C
// library's, on the arguments the worksheet functions pass them: sines of
// angles in degrees turned to radians, arcsines of voltage ratios, logarithms
// of ratios and currents, exponentials and powers of the capacitor-life and
// trace formulas. Each pair of benchmarks walks the same table of arguments.
#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "constants.h"
#include "elementary/elementary.h"

namespace {

constexpr std::size_t kArguments = 4096;

// kArguments values spread over [lo, hi] by a fixed sequence, so that both
// sides of each pair see the same arguments in the same order.
std::vector<double> Spread(double lo, double hi) {
    std::vector<double> v(kArguments);
    unsigned state = 12345;
    for (double& x : v) {
        state = state * 1103515245u + 12345u;
        x = lo + (hi - lo) * ((state >> 8) / 16777216.0);
    }
    return v;
}

std::vector<double> Radians(double loDegrees, double hiDegrees) {
    std::vector<double> v = Spread(loDegrees, hiDegrees);
    for (double& x : v) x = (kPi * x) / 180;
    return v;
}

template <double (*F)(double)>
void Unary(benchmark::State& state, const std::vector<double>& args) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(args[i]));
        i = (i + 1) % kArguments;
    }
}

template <double (*F)(double, double)>
void Binary(benchmark::State& state, const std::vector<double>& bases, const std::vector<double>& exponents) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F(bases[i], exponents[i]));
        i = (i + 1) % kArguments;
    }
}

double LibSin(double x) { return std::sin(x); }
double LibAsin(double x) { return std::asin(x); }
double LibLog(double x) { return std::log(x); }
double LibExp(double x) { return std::exp(x); }
double LibPow(double x, double y) { return std::pow(x, y); }

// STB and SQ: angles of 0 to 360 degrees.
const std::vector<double> kAngles = Radians(0, 360);
// The same worksheets with angles of millions of degrees and beyond.
const std::vector<double> kLargeAngles = Radians(1e7, 1e300);
// GetVminIc: ratios of a voltage to the peak.
const std::vector<double> kRatios = Spread(0, 1);
// RC timing and trace widths: ratios, currents and temperature rises.
const std::vector<double> kLogArguments = Spread(0.001, 100);
// Trace widths and capacitor life: exponents of a few units either way.
const std::vector<double> kExpArguments = Spread(-20, 20);
const std::vector<double> kBases = Spread(0.01, 1000);
const std::vector<double> kExponents = Spread(-3, 3);

void BM_Sin(benchmark::State& s) { Unary<elementary::Sin>(s, kAngles); }
void BM_SinCLibrary(benchmark::State& s) { Unary<LibSin>(s, kAngles); }
void BM_SinLarge(benchmark::State& s) { Unary<elementary::Sin>(s, kLargeAngles); }
void BM_SinLargeCLibrary(benchmark::State& s) { Unary<LibSin>(s, kLargeAngles); }
void BM_Asin(benchmark::State& s) { Unary<elementary::Asin>(s, kRatios); }
void BM_AsinCLibrary(benchmark::State& s) { Unary<LibAsin>(s, kRatios); }
void BM_Log(benchmark::State& s) { Unary<elementary::Log>(s, kLogArguments); }
void BM_LogCLibrary(benchmark::State& s) { Unary<LibLog>(s, kLogArguments); }
void BM_Exp(benchmark::State& s) { Unary<elementary::Exp>(s, kExpArguments); }
void BM_ExpCLibrary(benchmark::State& s) { Unary<LibExp>(s, kExpArguments); }
void BM_Pow(benchmark::State& s) { Binary<elementary::Pow>(s, kBases, kExponents); }
void BM_PowCLibrary(benchmark::State& s) { Binary<LibPow>(s, kBases, kExponents); }

BENCHMARK(BM_Sin);
BENCHMARK(BM_SinCLibrary);
BENCHMARK(BM_SinLarge);
BENCHMARK(BM_SinLargeCLibrary);
BENCHMARK(BM_Asin);
BENCHMARK(BM_AsinCLibrary);
BENCHMARK(BM_Log);
BENCHMARK(BM_LogCLibrary);
BENCHMARK(BM_Exp);
BENCHMARK(BM_ExpCLibrary);
BENCHMARK(BM_Pow);
BENCHMARK(BM_PowCLibrary);

}  // namespace
