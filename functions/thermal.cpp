// Power derating and heatsink limit of a power semiconductor by the series
// thermal-resistance model. A device resistance of exactly 0 asks for it to
// be derived from the data-sheet power rated at 25 °C. Nothing is checked.
#include "exports.h"

namespace {

// Temperature left between the ambient and the maximum, less the margin.
double TemperatureBudget(double MaxTemp, double OpTemp, double TempK) {
    return (MaxTemp - OpTemp) - TempK;
}

// The given device resistance, or the one derived from MaxPower when it is 0.
double DeviceResistance(double given, double MaxPower, double MaxTemp) {
    return given != 0 ? given : (MaxTemp - 25) / MaxPower;
}

}  // namespace

double XLL_CALL PowerWorkWR(double MaxPower, double MaxTemp, double OpTemp, double TempK,
                            double Rθcs, double Rθsa, double Rθjc) {
    const double Rjc = DeviceResistance(Rθjc, MaxPower, MaxTemp);
    return TemperatureBudget(MaxTemp, OpTemp, TempK) / ((Rjc + Rθcs) + Rθsa);
}

double XLL_CALL PowerWork(double MaxPower, double MaxTemp, double OpTemp, double TempK,
                          double Rθja) {
    const double Rja = DeviceResistance(Rθja, MaxPower, MaxTemp);
    return TemperatureBudget(MaxTemp, OpTemp, TempK) / Rja;
}

double XLL_CALL RTsa(double MaxPower, double MaxTemp, double OpPower, double OpTemp, double TempK,
                     double Rθcs, double Rθjc) {
    const double Rjc = DeviceResistance(Rθjc, MaxPower, MaxTemp);
    return (TemperatureBudget(MaxTemp, OpTemp, TempK) / OpPower) - (Rjc + Rθcs);
}
