// Winding temperature rise by the resistance method, and the width and the
// current of a printed-circuit trace by the IPC-2221 relation
// I = k * ΔT^0.44 * A^0.725 (A in square mils). Nothing is checked.
#include <cstdint>

#include "elementary/elementary.h"
#include "exports.h"

namespace {

// Layer factor k: 0 selects an outer layer, any other value an inner one.
double LayerFactor(uint16_t Place) { return Place == 0 ? 0.048 : 0.024; }

// Copper thickness from µm to mils.
constexpr double kMilsPerMicrometre = 0.03937;

}  // namespace

// material 0 is aluminium, any other value copper.
double XLL_CALL WindingTemprise(double R1, double R2, uint16_t material, double t1, double t2) {
    const double K = material != 0 ? 234.5 : 225;
    return ((R2 - R1) * (K + t1)) / R1 - (t2 - t1);
}

// The cross-section is formed through logarithms, then widened from mils to
// millimetres with 0.0254.
double XLL_CALL WidthConstaint(double I, double DeltaT, double Thickness, uint16_t Place) {
    const double k = LayerFactor(Place);
    const double tmil = Thickness * kMilsPerMicrometre;
    const double L = (elementary::Log(I) - elementary::Log(k)) - 0.44 * elementary::Log(DeltaT);
    const double A = elementary::Exp(L / 0.725);
    return (A / tmil) * 0.0254;
}

// The width goes from millimetres to mils with 39.37 (not 1 / 0.0254).
double XLL_CALL IConstaint(double Width, double DeltaT, double Thickness, uint16_t Place) {
    const double k = LayerFactor(Place);
    const double A = ((Thickness * kMilsPerMicrometre) * Width) * 39.37;
    return elementary::Pow(A, 0.725) * (elementary::Pow(DeltaT, 0.44) * k);
}
