// The catalogue of everything the add-in registers with Excel:
// the 37 worksheet functions and the one command, as constant tables of
// NUL-terminated wide texts. The lifecycle (lifecycle.cpp) passes them row by
// row to xlfRegister; catalogue.cpp checks at compile time that every
// procedure is exported (Voltaryx.def) and that its type text matches the
// signature declared in exports.h.
#pragma once

#include "excel_api.h"

constexpr int kWorksheetFuncColumns = 16;
constexpr int kCommandFuncColumns = 7;
// Row 0 (ResistorParallel) is registered with its first ten texts only: its
// single argument help describes all 29 arguments.
constexpr int kParallelRowColumns = 10;

// Columns of WorksheetFuncTable:
//   0 procedure (the exported symbol)   1 type text       2 function text
//   3 argument text                     4 macro type "1"  5 category
//   6 shortcut (empty)                  7 help topic      8 function help
//   9..15 argument help 1..7 (empty texts beyond a row's last argument)
// xlAutoOpen registers rows 1 to 36 in this order and row 0 after them.
//
// A worksheet row opens with VOLTARYX_FUNCTION(procedure, type text): its
// formula name is its procedure's name, so the name is written once.
#define VOLTARYX_FUNCTION(procedure, typeText) XLSTR(procedure), XLSTR(typeText), XLSTR(procedure)
inline constexpr const XCHAR* WorksheetFuncTable[][kWorksheetFuncColumns] = {
    // Row 0
    {VOLTARYX_FUNCTION("ResistorParallel", "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUU$"), XLSTR("电阻1,电阻2,..."),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("122"),
     XLSTR("计算多个电阻并联后的阻值,忽略0和负数"),
     XLSTR("电阻1,电阻2,... 是 1 到 29 您想要计算的电阻值参数."),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 1
    {VOLTARYX_FUNCTION("Apermm2ToCmils", "BB"), XLSTR("Apermm2"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("103"),
     XLSTR("换算电流密度单位 安培每平方毫米至圆密耳数每安培"),
     XLSTR("安培每平方毫米"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 2
    {VOLTARYX_FUNCTION("CmilsToApermm2", "BB"), XLSTR("cmils"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("104"),
     XLSTR("换算电流密度单位 圆密耳数每安培至安培每平方毫米"),
     XLSTR("圆密耳数每安培"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 3
    {VOLTARYX_FUNCTION("GetCin", "BBBBBH"), XLSTR("Vin,f,P,Vmin,rec_mode"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("101"),
     XLSTR("计算工频整流电路的滤波电容容量值uF(默认整流二极管压降0.7V)"),
     XLSTR("输入交流电压有效值V"),
     XLSTR("交流电压频率Hz"),
     XLSTR("负载功率W"),
     XLSTR("指定整流后电压纹波的最小值V"),
     XLSTR("选择整流模式，1-全波整流；0-半波整流"),
     XLSTR(""), XLSTR("")},
    // Row 4
    {VOLTARYX_FUNCTION("LClpft", "UBBBB$"), XLSTR("f,dB,Z,Cs"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("105"),
     XLSTR("计算LC低通滤波器的L、C值(适用于EMC滤波)"),
     XLSTR("衰减频率点KHz"),
     XLSTR("衰减分贝数"),
     XLSTR("输出阻抗Ω"),
     XLSTR("指定电容的值，会引起输出阻抗的改变uF，为0则忽略"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 5
    {VOLTARYX_FUNCTION("SkinDepth", "BBB"), XLSTR("f,T"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("106"),
     XLSTR("计算铜圆导线的集肤深度mm"),
     XLSTR("电流频率KHz"),
     XLSTR("导线温度℃ "),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 6
    {VOLTARYX_FUNCTION("RacSine", "BBBBBH"), XLSTR("Rdc,d,f,T,Rdc_sel"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("107"),
     XLSTR("计算铜圆导线的交流阻抗Ω"),
     XLSTR("导线的直流阻抗Ω"),
     XLSTR("导线直径mm"),
     XLSTR("电流频率Kz"),
     XLSTR("导线温度℃"),
     XLSTR("确定Rdc值。=0，Rdc为当前温度下的值；=1，Rdc为20℃的值"),
     XLSTR(""), XLSTR("")},
    // Row 7
    {VOLTARYX_FUNCTION("RacSquare", "BBBBBH"), XLSTR("Rdc,d,f,T,Rdc_sel"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("108"),
     XLSTR("计算铜圆导线在方波下的交流阻抗Ω"),
     XLSTR("导线的直流阻抗Ω"),
     XLSTR("导线直径mm"),
     XLSTR("电流频率Kz"),
     XLSTR("导线温度℃"),
     XLSTR("确定Rdc值。=0，Rdc为当前温度下的值；=1，Rdc为20℃的值"),
     XLSTR(""), XLSTR("")},
    // Row 8
    {VOLTARYX_FUNCTION("IrmsTrapeziaWave", "BBBB"), XLSTR("Ip,Iinit,Duty"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("109"),
     XLSTR("计算梯形波形的有效值"),
     XLSTR("梯形波形峰值"),
     XLSTR("梯形波形谷值"),
     XLSTR("占空比,大于1按1处理，小于0按0处理"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 9
    {VOLTARYX_FUNCTION("IrmsTriangulaWaveDCM", "BBB"), XLSTR("Ip,Duty"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("110"),
     XLSTR("计算三角波形的有效值（DCM模式）"),
     XLSTR("三角波形峰值"),
     XLSTR("占空比,大于1按1处理，小于0按0处理"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 10
    {VOLTARYX_FUNCTION("IrmsTriangulaWaveCCM", "BBB"), XLSTR("Ip,Iinit"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("111"),
     XLSTR("计算三角波形的有效值（CCM模式）"),
     XLSTR("三角波形峰值"),
     XLSTR("三角波形谷值"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 11
    {VOLTARYX_FUNCTION("IrmsRectangularWave", "BBB"), XLSTR("Ip,Duty"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("112"),
     XLSTR("计算方形波形的有效值"),
     XLSTR("方形波形峰值"),
     XLSTR("占空比,大于1按1处理，小于0按0处理"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 12
    {VOLTARYX_FUNCTION("WindingTemprise", "BBBHBB"), XLSTR("R1,R2,material,t1,t2"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("113"),
     XLSTR("计算绕组温升℃"),
     XLSTR("试验开始时的电阻Ω"),
     XLSTR("试验结束时的电阻Ω"),
     XLSTR("绕组材料选择 1-铜；0-铝"),
     XLSTR("试验开始时的室温℃"),
     XLSTR("试验结束时的室温℃"),
     XLSTR(""), XLSTR("")},
    // Row 13
    {VOLTARYX_FUNCTION("CapStepdown", "BBBHBB"), XLSTR("Vin,f,rec_mode,Rcl,Il"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("102"),
     XLSTR("计算电容降压电源的降压电容容量值uF"),
     XLSTR("输入电压有效值V"),
     XLSTR("输入电压频率Hz"),
     XLSTR("整流模式选择，0 -半波，1 -全波"),
     XLSTR("输入限流电阻Ω"),
     XLSTR("负载需求的电流mA"),
     XLSTR(""), XLSTR("")},
    // Row 14
    {VOLTARYX_FUNCTION("IavStepdown", "BBBHBB"), XLSTR("Vin,f,rec_mode,Rcl,C"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("114"),
     XLSTR("计算电容降压电源的输出电流值mA"),
     XLSTR("输入电压有效值V"),
     XLSTR("输入电压频率Hz"),
     XLSTR("整流模式选择，0 -半波，1 -全波"),
     XLSTR("输入限流电阻Ω"),
     XLSTR("降压电容容量值uF"),
     XLSTR(""), XLSTR("")},
    // Row 15
    {VOLTARYX_FUNCTION("GetVminIc", "UBBBBH$"), XLSTR("Vin,f,P,Cin,rec_mode"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("115"),
     XLSTR("计算工频整流电压纹波最小值V和滤波电容电流纹波有效值A(默认整流二极管压降0.7V)"),
     XLSTR("输入交流电压最低值V"),
     XLSTR("交流电压频率Hz"),
     XLSTR("负载功率W"),
     XLSTR("滤波电容容量值uF"),
     XLSTR("选择整流模式，1-全波整流；0-半波整流"),
     XLSTR(""), XLSTR("")},
    // Row 16
    {VOLTARYX_FUNCTION("ECDeltaTc", "BBBBB"), XLSTR("Ir,ESR,d,H"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("116"),
     XLSTR("计算电解电容器的外壳温升℃"),
     XLSTR("电容纹波电流有效值A"),
     XLSTR("串联等效电阻Ω"),
     XLSTR("电容直径mm"),
     XLSTR("电容高度mm"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 17
    {VOLTARYX_FUNCTION("ECDeltaTj", "BBB"), XLSTR("DeltaTc,d"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("117"),
     XLSTR("计算电解电容器结芯温升℃"),
     XLSTR("电容外壳温升℃"),
     XLSTR("电容外径mm"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 18
    {VOLTARYX_FUNCTION("ECLifeTime", "BBBBBB"), XLSTR("RateLife,RateTemp,WorkTemp,WorkIrms,RateIrms"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("118"),
     XLSTR("计算电解电容的实际使用寿命Hour"),
     XLSTR("额定使用寿命Hour"),
     XLSTR("额定使用温度℃"),
     XLSTR("实际工作温度℃"),
     XLSTR("实际电容纹波电流有效值"),
     XLSTR("额定电容纹波电流有效值"),
     XLSTR(""), XLSTR("")},
    // Row 19
    {VOLTARYX_FUNCTION("ECLifeTimeB", "BBBBBB"), XLSTR("RateLife,RateTemp,WorkTemp,DeltaTc,D"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("119"),
     XLSTR("根据电容外壳温升计算电解电容的实际使用寿命Hour"),
     XLSTR("额定使用寿命Hour"),
     XLSTR("额定使用环境温度℃"),
     XLSTR("实际工作环境温度℃"),
     XLSTR("实际工作电容外壳温升℃"),
     XLSTR("电容外壳直径mm"),
     XLSTR(""), XLSTR("")},
    // Row 20
    {VOLTARYX_FUNCTION("Ltyp_buck_lnkpower", "UBBBBBBB$"), XLSTR("Vin_min,Vo,Io,Ilimit_min,Iinit,Vds,FSmin"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("120"),
     XLSTR("计算LNK302-306非隔离开关电源BUCK拓扑的功率电感值uH"),
     XLSTR("最小输入直流电压，不得低于70V"),
     XLSTR("输出电压V"),
     XLSTR("输出电流A"),
     XLSTR("开关器件最小限流点A"),
     XLSTR("开关管导通初始电流A。若是DCM模式，则设为0；若是CCM模式，则根据输出电流来设置(=2Io-Ilimit_min)"),
     XLSTR("开关管导通压降V"),
     XLSTR("开关器件的开关频率KHz ")},
    // Row 21
    {VOLTARYX_FUNCTION("Ltyp_boostbuck_lnkpower", "UBBBBB$"), XLSTR("Vo,Io,Ilimit_min,Iinit,FSmin"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("121"),
     XLSTR("计算LNK非隔离开关电源Boost-Buck拓扑的功率电感值uH"),
     XLSTR("输出电压V"),
     XLSTR("输出电流A"),
     XLSTR("开关器件最小限流点A"),
     XLSTR("开关管导通初始电流A。若是DCM模式，则设为0；若是CCM模式，则根据输出电流来设置(=2Io-Ilimit_min)"),
     XLSTR("开关器件的开关频率KHz"),
     XLSTR(""), XLSTR("")},
    // Row 22
    {VOLTARYX_FUNCTION("WidthConstaint", "BBBBH"), XLSTR("I,DeltaT,Thickness,Place"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("124"),
     XLSTR("计算印刷电路板布线宽度 mm"),
     XLSTR("工作电流 A"),
     XLSTR("允许温升 ℃"),
     XLSTR("铜箔厚度 μm"),
     XLSTR("放置位置 0-外层，1-内层"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 23
    {VOLTARYX_FUNCTION("IConstaint", "BBBBH"), XLSTR("Width,DeltaT,Thickness,Place"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("123"),
     XLSTR("计算印刷电路板布线允许的最大工作电流 A"),
     XLSTR("布线宽度 mm"),
     XLSTR("允许温升 ℃"),
     XLSTR("铜箔厚度 μm"),
     XLSTR("放置位置 0-外层，1-内层"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 24
    {VOLTARYX_FUNCTION("PowerWorkWR", "BBBBBBBB"), XLSTR("MaxPower,MaxTemp,OpTemp,TempK,Rθcs,Rθsa,Rθjc"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("124"),
     XLSTR("计算半导体器件在给定环境温度下允许的最高功率（带散热器）W"),
     XLSTR("数据手册中给定的壳温25℃下最大功率W，若器件热阻为0则由此值计算出"),
     XLSTR("数据手册中给定的器件最高工作温度℃"),
     XLSTR("实际使用时器件环境温度℃"),
     XLSTR("给定器件温度裕度℃"),
     XLSTR("器件外壳至散热器的热阻℃/W"),
     XLSTR("散热器到环境的热阻℃/W"),
     XLSTR("器件结芯到外壳的热阻℃/W，若为0则热阻由最大功率计算出 ")},
    // Row 25
    {VOLTARYX_FUNCTION("PowerWork", "BBBBBB"), XLSTR("MaxPower,MaxTemp,OpTemp,TempK,Rθja"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("125"),
     XLSTR("计算半导体器件在给定环境温度下允许的最高功率（塑封不带散热器）W"),
     XLSTR("数据手册中给定的环境温度25℃下最大功率W，若器件热阻为0则由此值计算出"),
     XLSTR("数据手册中给定的器件最高工作温度℃"),
     XLSTR("实际使用时器件环境温度℃"),
     XLSTR("给定器件温度裕度℃"),
     XLSTR("器件结芯到环境的热阻℃/W，若为0则热阻由最大功率计算出"),
     XLSTR(""), XLSTR("")},
    // Row 26
    {VOLTARYX_FUNCTION("RTsa", "BBBBBBBB"), XLSTR("MaxPower,MaxTemp,OpPower,OpTemp,TempK,Rθcs,Rθjc"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("126"),
     XLSTR("计算半导体器件在给定条件下所需散热器的最大热阻℃/W"),
     XLSTR("数据手册中给定的壳温25℃下最大功率W，若器件热阻为0则由此值计算出"),
     XLSTR("数据手册中给定的器件最高工作温度℃"),
     XLSTR("器件给定环境下耗散的功率W"),
     XLSTR("实际使用时器件环境温度℃"),
     XLSTR("给定器件温度裕度℃"),
     XLSTR("器件外壳至散热器的热阻℃/W"),
     XLSTR("器件结芯到外壳的热阻℃/W，若为0则热阻由最大功率计算出 ")},
    // Row 27
    {VOLTARYX_FUNCTION("RCTTS", "UBBB"), XLSTR("R12,R23,R31"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("127"),
     XLSTR("将电阻三角形接法转换为等效的星形接法，计算星形接法电阻（结果依次R1、R2、R3，数组公式）"),
     XLSTR("跨接在1和2点间的电阻"),
     XLSTR("跨接在2和3点间的电阻"),
     XLSTR("跨接在3和1点间的电阻"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 28
    {VOLTARYX_FUNCTION("RCSTT", "UBBB"), XLSTR("R1,R2,R3"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("128"),
     XLSTR("将电阻星形接法转换为等效的三角形接法，计算三角形接法电阻（结果依次R12、R23、R31，数组公式）"),
     XLSTR("1点到中心的电阻"),
     XLSTR("2点到中心的电阻"),
     XLSTR("3点到中心的电阻"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 29
    {VOLTARYX_FUNCTION("RCDT", "UBBBB"), XLSTR("R,C,E,Vc"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("129"),
     XLSTR("计算RC放电延时电路放电至电容两端指定剩余电压时的延时时间，单位：秒"),
     XLSTR("串联电阻，单位：KΩ"),
     XLSTR("串联电容，单位：μF"),
     XLSTR("RC电路两端所加电压，单位：V"),
     XLSTR("电容两端剩余电压，单位：V"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 30
    {VOLTARYX_FUNCTION("RCCT", "UBBBB"), XLSTR("R,C,E,Vc"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("130"),
     XLSTR("计算RC电路充电时,电容两端电压由0V上升到指定电压所需时间，单位：秒"),
     XLSTR("串联电阻，单位：KΩ"),
     XLSTR("串联电容，单位：μF"),
     XLSTR("RC电路两端所加电压，单位：V"),
     XLSTR("电容两端充电电压，单位：V"),
     XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 31
    {VOLTARYX_FUNCTION("CR", "UBB"), XLSTR("C,f"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("131"),
     XLSTR("计算电容在给定频率下的容抗，单位：Ω"),
     XLSTR("电容容量值，单位：μF"),
     XLSTR("给定频率，单位：KHz"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 32
    {VOLTARYX_FUNCTION("LR", "UBB"), XLSTR("L,f"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("132"),
     XLSTR("计算电感在给定频率下的感抗，单位：Ω"),
     XLSTR("电感感量值，单位：μH"),
     XLSTR("给定频率，单位：KHz"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 33
    {VOLTARYX_FUNCTION("STA", "UBB"), XLSTR("a,h"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("133"),
     XLSTR("根据底边和高来计算三角形的面积"),
     XLSTR("底边长"),
     XLSTR("底边长对应的高"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 34
    {VOLTARYX_FUNCTION("STB", "UBBB"), XLSTR("a,b,alfa"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("134"),
     XLSTR("根据两边和其夹角来计算三角形的面积"),
     XLSTR("边长一"),
     XLSTR("边长二"),
     XLSTR("两边长的夹角，单位：度"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 35
    {VOLTARYX_FUNCTION("SQ", "UBBB"), XLSTR("a,b,alfa"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("135"),
     XLSTR("根据两对角线长及其夹角来计算任意四边形的面积"),
     XLSTR("对角线一"),
     XLSTR("对角线二"),
     XLSTR("两对角线的夹角，单位：度"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
    // Row 36
    {VOLTARYX_FUNCTION("DofC", "UB"), XLSTR("S"),
     XLSTR("1"), XLSTR("VoltaryxXLL"), XLSTR(""), XLSTR("136"),
     XLSTR("根据圆的面积计算其直径"),
     XLSTR("圆的面积"),
     XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR(""), XLSTR("")},
};
#undef VOLTARYX_FUNCTION
constexpr int kWorksheetFuncRows = static_cast<int>(sizeof WorksheetFuncTable / sizeof WorksheetFuncTable[0]);

// Columns of CommandFuncTable: procedure, type text, function text, argument
// text, macro type "2" (command), category, shortcut.
inline constexpr const XCHAR* CommandFuncTable[1][kCommandFuncColumns] = {
    {XLSTR("getVER"), XLSTR("F%F%"), XLSTR("GetVER"), XLSTR(""), XLSTR("2"), XLSTR("Generic Add-In"),
     XLSTR("o")},
};
