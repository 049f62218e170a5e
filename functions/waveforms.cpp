// RMS values of the piecewise-linear currents of switching converters, and
// conversions of current density between A/mm² and circular mils per ampere.
// Nothing is checked: out-of-domain arguments give the plain double result.
#include <cmath>

#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"
#include "results.h"

namespace {

// RMS of a current that runs linearly between a and b (either order) during
// the fraction D of the period and is zero for the rest of it:
// sqrt(D * (a² + ab + b²) / 3). D is clamped to [0, 1]; a NaN duty stays NaN.
double IrmsRamp(double a, double b, double D) {
    if (D > 1) {
        D = 1;
    } else if (D < 0) {
        D = 0;
    }
    const double s = (a * a + a * b + b * b) * D;
    const double inverseRootThree = 1 / std::sqrt(3.0);
    return std::sqrt(s) * inverseRootThree;
}

// Area of one circular mil in mm²: a circle of radius half a mil (0.0127 mm).
double CircularMilArea() { return elementary::Pow(0.0127, 2.0) * kPi; }

}  // namespace

double XLL_CALL IrmsTriangulaWaveDCM(double Ip, double Duty) { return IrmsRamp(Ip, 0, Duty); }

double XLL_CALL IrmsTriangulaWaveCCM(double Ip, double Iinit) { return IrmsRamp(Ip, Iinit, 1); }

double XLL_CALL IrmsTrapeziaWave(double Ip, double Iinit, double Duty) {
    return IrmsRamp(Ip, Iinit, Duty);
}

double XLL_CALL IrmsRectangularWave(double Ip, double Duty) { return IrmsRamp(Ip, Ip, Duty); }

double XLL_CALL CmilsToApermm2(double cmils) {
    return RoundDecimal(1 / (cmils * CircularMilArea()), 2);
}

double XLL_CALL Apermm2ToCmils(double Apermm2) {
    return RoundDecimal((1 / Apermm2) / CircularMilArea(), 1);
}
