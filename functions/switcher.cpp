// Power-inductor values of small non-isolated buck and buck-boost supplies
// on LNK302-306 switchers. Iinit of exactly 0 selects the discontinuous mode
// (Io at most half of Ilimit_min), any other value the continuous mode (Io at
// most 80 % of Ilimit_min); a broken bound answers an advice text.
#include "argument_checks.h"
#include "exports.h"
#include "results.h"

namespace {

const XCHAR kMdcmAdvice[] = XLSTR("\u0010若是设计为MDCM模式，请确定Io小于等于Ilimit_min的一半!");
const XCHAR kCcmAdvice[] = XLSTR("\u0010若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%%!");

// The advice of the mode whose output-current bound Io breaks, or null.
const XCHAR* ModeAdvice(double Io, double Ilimit_min, double Iinit) {
    if (Iinit == 0) {
        return Io > Ilimit_min / 2 ? kMdcmAdvice : nullptr;
    }
    return Io > Ilimit_min * 0.8 ? kCcmAdvice : nullptr;
}

// The inductance in µH, rounded half up to one decimal.
LPXLOPER12 SetInductanceResult(LPXLOPER12 result, double N, double D) {
    return SetNumberResult(result, RoundDecimal((N / D) * 1000000, 1));
}

}  // namespace

LPXLOPER12 XLL_CALL Ltyp_buck_lnkpower(double Vin_min, double Vo, double Io, double Ilimit_min,
                                       double Iinit, double Vds, double FSmin) {
    LPXLOPER12 result = NewResult();
    const double fs = FSmin * 1000;
    if (!(Vin_min >= 70) || !ArePositive(Vo, Io, Ilimit_min, Vds, fs)) {
        return SetValueError(result);
    }
    if (const XCHAR* advice = ModeAdvice(Io, Ilimit_min, Iinit)) {
        return SetTextResult(result, FormatCountedText(advice));
    }
    const double N = ((2 * 1.15) * ((Vo * Io) / 0.813)) * ((Vin_min - Vds) - Vo);
    const double D = (((Ilimit_min * Ilimit_min) - (Iinit * Iinit)) * fs) * (Vin_min - Vds);
    return SetInductanceResult(result, N, D);
}

LPXLOPER12 XLL_CALL Ltyp_boostbuck_lnkpower(double Vo, double Io, double Ilimit_min, double Iinit,
                                            double FSmin) {
    LPXLOPER12 result = NewResult();
    const double fs = FSmin * 1000;
    if (!ArePositive(Vo, Io, Ilimit_min, fs)) {
        return SetValueError(result);
    }
    if (const XCHAR* advice = ModeAdvice(Io, Ilimit_min, Iinit)) {
        return SetTextResult(result, FormatCountedText(advice));
    }
    const double N = (2 * 1.15) * ((Vo * Io) / 0.85);
    const double D = ((Ilimit_min * Ilimit_min) - (Iinit * Iinit)) * fs;
    return SetInductanceResult(result, N, D);
}
