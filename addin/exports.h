// Every procedure the module exports, as Excel calls it. The module-definition
// file at the top lists the same names; catalogue.cpp checks at compile time
// that each of them is declared here and that each registered type text
// matches the signature declared here.
#pragma once

#include "excel_api.h"

// Worksheet functions, one per catalogue row.
XLL_EXPORT LPXLOPER12 XLL_CALL ResistorParallel(
    LPXLOPER12 r1, LPXLOPER12 r2, LPXLOPER12 r3, LPXLOPER12 r4, LPXLOPER12 r5, LPXLOPER12 r6,
    LPXLOPER12 r7, LPXLOPER12 r8, LPXLOPER12 r9, LPXLOPER12 r10, LPXLOPER12 r11, LPXLOPER12 r12,
    LPXLOPER12 r13, LPXLOPER12 r14, LPXLOPER12 r15, LPXLOPER12 r16, LPXLOPER12 r17,
    LPXLOPER12 r18, LPXLOPER12 r19, LPXLOPER12 r20, LPXLOPER12 r21, LPXLOPER12 r22,
    LPXLOPER12 r23, LPXLOPER12 r24, LPXLOPER12 r25, LPXLOPER12 r26, LPXLOPER12 r27,
    LPXLOPER12 r28, LPXLOPER12 r29);
XLL_EXPORT double XLL_CALL Apermm2ToCmils(double Apermm2);
XLL_EXPORT double XLL_CALL CmilsToApermm2(double cmils);
XLL_EXPORT double XLL_CALL GetCin(double Vin, double f, double P, double Vmin, uint16_t rec_mode);
XLL_EXPORT LPXLOPER12 XLL_CALL LClpft(double f, double dB, double Z, double Cs);
XLL_EXPORT double XLL_CALL SkinDepth(double f, double T);
XLL_EXPORT double XLL_CALL RacSine(double Rdc, double d, double f, double T, uint16_t Rdc_sel);
XLL_EXPORT double XLL_CALL RacSquare(double Rdc, double d, double f, double T, uint16_t Rdc_sel);
XLL_EXPORT double XLL_CALL IrmsTrapeziaWave(double Ip, double Iinit, double Duty);
XLL_EXPORT double XLL_CALL IrmsTriangulaWaveDCM(double Ip, double Duty);
XLL_EXPORT double XLL_CALL IrmsTriangulaWaveCCM(double Ip, double Iinit);
XLL_EXPORT double XLL_CALL IrmsRectangularWave(double Ip, double Duty);
XLL_EXPORT double XLL_CALL WindingTemprise(double R1, double R2, uint16_t material, double t1,
                                           double t2);
XLL_EXPORT double XLL_CALL CapStepdown(double Vin, double f, uint16_t rec_mode, double Rcl,
                                       double Il);
XLL_EXPORT double XLL_CALL IavStepdown(double Vin, double f, uint16_t rec_mode, double Rcl,
                                       double C);
XLL_EXPORT LPXLOPER12 XLL_CALL GetVminIc(double Vin, double f, double P, double Cin,
                                         uint16_t rec_mode);
XLL_EXPORT double XLL_CALL ECDeltaTc(double Ir, double ESR, double d, double H);
XLL_EXPORT double XLL_CALL ECDeltaTj(double DeltaTc, double d);
XLL_EXPORT double XLL_CALL ECLifeTime(double RateLife, double RateTemp, double WorkTemp,
                                      double WorkIrms, double RateIrms);
XLL_EXPORT double XLL_CALL ECLifeTimeB(double RateLife, double RateTemp, double WorkTemp,
                                       double DeltaTc, double D);
XLL_EXPORT LPXLOPER12 XLL_CALL Ltyp_buck_lnkpower(double Vin_min, double Vo, double Io,
                                                  double Ilimit_min, double Iinit, double Vds,
                                                  double FSmin);
XLL_EXPORT LPXLOPER12 XLL_CALL Ltyp_boostbuck_lnkpower(double Vo, double Io, double Ilimit_min,
                                                       double Iinit, double FSmin);
XLL_EXPORT double XLL_CALL WidthConstaint(double I, double DeltaT, double Thickness,
                                          uint16_t Place);
XLL_EXPORT double XLL_CALL IConstaint(double Width, double DeltaT, double Thickness,
                                      uint16_t Place);
XLL_EXPORT double XLL_CALL PowerWorkWR(double MaxPower, double MaxTemp, double OpTemp,
                                       double TempK, double Rθcs, double Rθsa, double Rθjc);
XLL_EXPORT double XLL_CALL PowerWork(double MaxPower, double MaxTemp, double OpTemp, double TempK,
                                     double Rθja);
XLL_EXPORT double XLL_CALL RTsa(double MaxPower, double MaxTemp, double OpPower, double OpTemp,
                                double TempK, double Rθcs, double Rθjc);
XLL_EXPORT LPXLOPER12 XLL_CALL RCTTS(double R12, double R23, double R31);
XLL_EXPORT LPXLOPER12 XLL_CALL RCSTT(double R1, double R2, double R3);
XLL_EXPORT LPXLOPER12 XLL_CALL RCDT(double R, double C, double E, double Vc);
XLL_EXPORT LPXLOPER12 XLL_CALL RCCT(double R, double C, double E, double Vc);
XLL_EXPORT LPXLOPER12 XLL_CALL CR(double C, double f);
XLL_EXPORT LPXLOPER12 XLL_CALL LR(double L, double f);
XLL_EXPORT LPXLOPER12 XLL_CALL STA(double a, double h);
XLL_EXPORT LPXLOPER12 XLL_CALL STB(double a, double b, double alfa);
XLL_EXPORT LPXLOPER12 XLL_CALL SQ(double a, double b, double alfa);
XLL_EXPORT LPXLOPER12 XLL_CALL DofC(double S);

// The version command, registered as "F%F%".
XLL_EXPORT XCHAR* XLL_CALL getVER(XCHAR* buffer);

// Lifecycle callbacks.
XLL_EXPORT int XLL_CALL xlAutoOpen(void);
XLL_EXPORT int XLL_CALL xlAutoClose(void);
XLL_EXPORT LPXLOPER12 XLL_CALL xlAutoRegister12(LPXLOPER12 name);
XLL_EXPORT int XLL_CALL xlAutoAdd(void);
XLL_EXPORT int XLL_CALL xlAutoRemove(void);
XLL_EXPORT LPXLOPER12 XLL_CALL xlAddInManagerInfo12(LPXLOPER12 action);
XLL_EXPORT void XLL_CALL xlAutoFree12(LPXLOPER12 record);

// Entry-point setter for hosts that hand their entry to the module instead of
// exporting it from their main program.
XLL_EXPORT void XLL_CALL SetExcel12EntryPt(MdCallBack12Proc entry);
