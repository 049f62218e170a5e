// Skin depth of copper and the AC resistance of round copper wire under a
// sinusoidal or a square-wave current. Nothing is checked: out-of-domain
// arguments give the plain double result (infinity or NaN).
#include <cmath>
#include <cstdint>

#include "constants.h"
#include "exports.h"

namespace {

// Conductivity of copper at 20 °C, S/m.
constexpr double kCopperConductivity20 = 58004640.37122971;

// Resistivity factor of copper at T °C relative to 20 °C.
double TemperatureFactor(double T) { return 1 + (T - 20) / 234.5; }

// R times the ratio of the wire's full section to a surface ring one
// effective skin depth thick; a wire no thicker than two skin depths
// conducts over its whole section. Rdc_sel other than 0 says Rdc was taken
// at 20 °C and is first brought to T.
double AcResistance(double Rdc, double d, double T, uint16_t Rdc_sel, double depth) {
    const double R = Rdc_sel != 0 ? Rdc * TemperatureFactor(T) : Rdc;
    double x = d / (2 * depth);
    if (x < 1) {
        x = 1;
    }
    return ((R * x) * x) / ((x * x) - ((x - 1) * (x - 1)));
}

}  // namespace

double XLL_CALL SkinDepth(double f, double T) {
    const double kT = TemperatureFactor(T);
    const double omega = ((2 * kPi) * f) * 1000;
    const double mu0 = (4 * kPi) / 10000000;
    return 1000 * std::sqrt((2 * kT) / ((omega * mu0) * kCopperConductivity20));
}

double XLL_CALL RacSine(double Rdc, double d, double f, double T, uint16_t Rdc_sel) {
    return AcResistance(Rdc, d, T, Rdc_sel, SkinDepth(f, T));
}

// The effective depth is the mean of the depths at f, 2f and 3f.
double XLL_CALL RacSquare(double Rdc, double d, double f, double T, uint16_t Rdc_sel) {
    double sum = 0;
    for (int multiplier = 1; multiplier <= 3; ++multiplier) {
        sum = sum + SkinDepth(multiplier * f, T);
    }
    return AcResistance(Rdc, d, T, Rdc_sel, sum / 3);
}
