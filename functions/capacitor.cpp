// Temperature rise and life of electrolytic capacitors under ripple current.
// Nothing is checked: out-of-domain arguments give the plain double result.
#include "constants.h"
#include "elementary/elementary.h"
#include "exports.h"

namespace {

// Core-to-case rise factors by can diameter: the first row whose bound is at
// most the diameter applies; smaller (and NaN) diameters take kSmallCanFactor.
struct CoreFactorRow {
    double minDiameter;  // mm
    double factor;
};
constexpr CoreFactorRow kCoreFactors[] = {
    {35, 1.65}, {30, 1.5}, {25, 1.4}, {22, 1.35}, {18, 1.3}, {16, 1.25}, {12.5, 1.2}, {10, 1.15},
};
constexpr double kSmallCanFactor = 1.1;

// Temperature allowance of the rating: 5 °C above an 85 °C rating, else 10.
double RatingAllowance(double RateTemp) { return RateTemp > 85 ? 5 : 10; }

// Life doubles for every 10 °C below the rated temperature plus allowance.
double LifeFromRise(double RateLife, double RateTemp, double k, double WorkTemp, double rise) {
    const double E = (((RateTemp + k) - WorkTemp) - rise) / 10;
    return elementary::Pow(2.0, E) * RateLife;
}

}  // namespace

// Loss Ir² * ESR times 435 * S^-0.8, S the area of one end face and the side
// wall in cm².
double XLL_CALL ECDeltaTc(double Ir, double ESR, double d, double H) {
    const double A = ((kPi * d) * d) / 4 + (kPi * d) * H;
    const double S = A / 100;
    return (((elementary::Pow(S, -0.8) * 435) * Ir) * Ir) * ESR;
}

double XLL_CALL ECDeltaTj(double DeltaTc, double d) {
    double factor = kSmallCanFactor;
    for (const CoreFactorRow& row : kCoreFactors) {
        if (d >= row.minDiameter) {
            factor = row.factor;
            break;
        }
    }
    return DeltaTc * factor;
}

// A working ripple of exactly 0 drops the ripple term, allowance included.
double XLL_CALL ECLifeTime(double RateLife, double RateTemp, double WorkTemp, double WorkIrms,
                           double RateIrms) {
    double k = 0;
    double R = 0;
    if (WorkIrms != 0) {
        k = RatingAllowance(RateTemp);
        R = ((k * WorkIrms) * WorkIrms) / (RateIrms * RateIrms);
    }
    return LifeFromRise(RateLife, RateTemp, k, WorkTemp, R);
}

double XLL_CALL ECLifeTimeB(double RateLife, double RateTemp, double WorkTemp, double DeltaTc,
                            double D) {
    return LifeFromRise(RateLife, RateTemp, RatingAllowance(RateTemp), WorkTemp,
                        ECDeltaTj(DeltaTc, D));
}
