// One or more calls of every worksheet function, with what a cell shows and
// the exact double (shortest round trip) or text it holds. The doubles are
// those the unit tests derive from the stated operation orders; this table
// shows that the host and the command line deliver them unchanged, except
// that an infinity or not-a-number becomes #NUM! as in Excel.
#pragma once

namespace reference_formulas {

// Holds a compile-time table that pairs formula texts with the two outputs expected of them. A
// test evaluates each row twice, with raw off and on, and compares the output with shown or raw as
// whole strings, so digits, spaces and letter case all count. The rows use literal arguments and
// no cell references, so they need no worksheet contents and can stand in any order. The pointers
// refer to string literals, which live as long as the program and are not to be freed.
struct Formula {
    // Written without a leading equals sign. Inside braces a comma separates columns and a
    // semicolon rows, so {100,100;100,100} is a two by two array.
    const char* text;
    // Numbers are cut to 15 significant digits: 5.454545454545454 is shown as 5.45454545454545. An
    // exponent is written with a capital E.
    const char* shown;  // as a cell shows it
    // Equal to shown for texts, errors and numbers that fit in 15 digits, save that an exponent
    // has a small e. Array elements keep their full digits too, as in {5;3.3333333333333335;10}.
    const char* raw;    // as voltaryx --raw prints it
};

// The values are what the arithmetic yields, not rounded ideals: STB(3, 4, 180) stays at about
// -4.19e-14 and is not tidied to 0. Several functions also have a row for refused input (#VALUE!)
// or for a result that is not a finite number (#NUM!). RCTTS(10, 20, 30) can be checked by hand:
// the sum is 60, so 10*30/60 = 5, 10*20/60 = 3.33 and 20*30/60 = 10.
inline constexpr Formula kFormulas[] = {
    {"ResistorParallel(10, 20, 30)", "5.45454545454545", "5.454545454545454"},
    {"ResistorParallel({100,100;100,100})", "25", "25"},
    {"ResistorParallel(100, 0)", "#VALUE!", "#VALUE!"},
    {"Apermm2ToCmils(4)", "493.4", "493.4"},
    {"CmilsToApermm2(500)", "3.95", "3.95"},
    {"CmilsToApermm2(0)", "#NUM!", "#NUM!"},
    {"GetCin(220, 50, 10, 250, 1)", "4.78456998691251", "4.784569986912506"},
    {"GetCin(220, 50, 10, 250, 0)", "10.6283104496791", "10.62831044967909"},
    {"GetCin(220, 50, 10, 400, 1)", "#NUM!", "#NUM!"},
    {"LClpft(150, 40, 50, 0)", "L=530.5uH,C=0.2122uF", "L=530.5uH,C=0.2122uF"},
    {"LClpft(150, 40, 50, -1)", "L=-112.6uH,C=-1.0000uF", "L=-112.6uH,C=-1.0000uF"},
    {"LClpft(150, 0, 50, 0)", "#VALUE!", "#VALUE!"},
    {"SkinDepth(100, 20)", "0.208972319099558", "0.20897231909955774"},
    {"SkinDepth(0, 20)", "#NUM!", "#NUM!"},
    {"RacSine(1, 1, 100, 100, 1)", "1.82778398737408", "1.8277839873740824"},
    {"RacSine(1, 1, 100, 100, 2)", "1.82778398737408", "1.8277839873740824"},
    {"RacSquare(1, 1, 100, 20, 0)", "1.86835909529576", "1.8683590952957618"},
    {"IrmsTrapeziaWave(3, 1, 0.5)", "1.47196014438797", "1.4719601443879746"},
    {"IrmsTriangulaWaveDCM(2, 1.7)", "1.15470053837925", "1.1547005383792517"},
    {"IrmsTriangulaWaveCCM(3, 1)", "2.08166599946613", "2.081665999466133"},
    {"IrmsRectangularWave(2, 0.25)", "1", "1"},
    {"WindingTemprise(10, 12, 0, 20, 25)", "44", "44"},
    {"CapStepdown(220, 50, 1, 100, 20)", "0.32154154148468", "0.32154154148468006"},
    {"CapStepdown(220, 50, 1, 10000, 20)", "#NUM!", "#NUM!"},
    {"IavStepdown(220, 50, 0, 100, 0.33)", "10.2630316788158", "10.263031678815835"},
    {"GetVminIc(220, 50, 10, 4.7, 1)", "Vmin=248.9V Icrms=0.079A", "Vmin=248.9V Icrms=0.079A"},
    {"GetVminIc(85, 50, 10, 22, 0)", "Vmin=15.9V Icrms=0.296A", "Vmin=15.9V Icrms=0.296A"},
    {"GetVminIc(85, 50, 100, 10, 1)", "电容取值太小！", "电容取值太小！"},
    {"GetVminIc(220, 50, 10, 1000, 1)", "Vmin=309.3V Icrms=0.365A", "Vmin=309.3V Icrms=0.365A"},
    {"GetVminIc(0, 50, 10, 1000, 1)", "#VALUE!", "#VALUE!"},
    {"ECDeltaTc(1, 0.1, 10, 20)", "9.09962183842287", "9.099621838422868"},
    {"ECDeltaTj(10, 12.5)", "12", "12"},
    {"ECLifeTime(2000, 85, 65, 1, 2)", "13454.3426440594", "13454.342644059432"},
    {"ECLifeTimeB(2000, 105, 65, 3, 10)", "35629.4917833179", "35629.49178331794"},
    {"Ltyp_buck_lnkpower(100, 12, 0.2, 0.25, 0.15, 1.5, 62)", "2404.2", "2404.2"},
    {"Ltyp_buck_lnkpower(100, 12, 0.126, 0.25, 0, 1.5, 62)", "若是设计为MDCM模式，请确定Io小于等于Ilimit_min的一半!", "若是设计为MDCM模式，请确定Io小于等于Ilimit_min的一半!"},
    {"Ltyp_buck_lnkpower(69.9, 12, 0.1, 0.25, 0, 1.5, 62)", "#VALUE!", "#VALUE!"},
    {"Ltyp_boostbuck_lnkpower(12, 0.1, 0.25, -0.05, 62)", "872.9", "872.9"},
    {"Ltyp_boostbuck_lnkpower(12, 0.201, 0.25, 0.15, 62)", "若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%!", "若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%!"},
    {"WidthConstaint(1, 10, 35, 1)", "0.781439025786679", "0.7814390257866792"},
    {"IConstaint(1, 10, 35, 1)", "1.19577763195943", "1.1957776319594338"},
    {"PowerWorkWR(50, 150, 40, 20, 0.5, 2, 1.5)", "22.5", "22.5"},
    {"PowerWork(1, 150, 40, 20, 100)", "0.9", "0.9"},
    {"RTsa(50, 150, 40, 40, 20, 0.5, 0)", "-0.75", "-0.75"},
    {"RCTTS(10, 20, 30)", "{5;3.33333333333333;10}", "{5;3.3333333333333335;10}"},
    {"RCSTT(5, 10, 20)", "{17.5;70;35}", "{17.5;70;35}"},
    {"RCTTS(10, 0, 30)", "#VALUE!", "#VALUE!"},
    {"RCDT(1, 1000, 5, 1)", "1.6094379124341", "1.6094379124341003"},
    {"RCCT(100, 10, 5, 4)", "1.6094379124341", "1.6094379124341005"},
    {"CR(0.1, 50)", "31.830988618379", "31.830988618379"},
    {"LR(47, 100)", "29.5309709437441", "29.53097094374412"},
    {"STA(3, 4)", "6", "6"},
    {"STB(3, 4, 30)", "3.00000000000001", "3.000000000000006"},
    {"SQ(3, 4, 270)", "-6", "-6"},
    {"STB(3, 4, 180)", "-4.18977760661176E-14", "-4.18977760661176e-14"},
    {"DofC(3.1415926535898)", "2", "2"},
    {"DofC(-1)", "#VALUE!", "#VALUE!"},
};

}  // namespace reference_formulas
