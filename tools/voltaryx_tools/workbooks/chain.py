"""The design worked through several functions, shown on the examples
workbook's sheet 设计示例 and on the help's design page: the bulk
capacitor of a mains rectifier at the lowest line voltage and the
converter's input power (GetCin), a standard part above it whose low
tolerance is checked (GetVminIc), the ripple current at its high tolerance
taken out of that text result (VALUE and MID), the capacitor's case and
core temperature rise (ECDeltaTc, ECDeltaTj) and its life (ECLifeTime, and
ECLifeTimeB as a cross-check). Each step's arguments are cells: design
inputs or earlier results."""

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.workbooks import formulas as sheet_formulas
from voltaryx_tools.workbooks import layout as workbook_layout

NAME = "设计示例"
SUMMARY = ("从整流滤波电容到电容寿命：GetCin → 选用标准电容并按容差验算（GetVminIc）→ ECDeltaTc → ECDeltaTj → "
           "ECLifeTime，每步的参数取自前面的结果")
TITLE = "设计示例：从整流滤波电容到电容寿命"
INTRODUCTION = ("一个220 V ±10%、输出10 W（效率85%）的全波整流电源的滤波电容：按最低电压和输入功率求容量，"
                "选用E6系列的标准电容并按−20%容差验算纹波最低电压，按+20%容差取纹波电流，求电容温升和寿命。")
VALUE_COLUMN = 3  # D
E6 = "{10,6.8,4.7,3.3,2.2,1.5,1}"

# One step a line: step | quantity | unit | note | value. A number is a
# design input, a formula (naming the rows of other steps as {quantity}) a
# step; _xll. marks a call of the add-in.
STEPS = [line.split(" | ") for line in """\
输入 | Vac | V | 额定输入交流电压有效值 | 220
输入 | 电压负偏差 | % | 电网电压可低于额定值的百分数 | 10
1 | Vin | V | 最低输入交流电压：Vac × (1 − 负偏差) | {Vac}*(1-{电压负偏差}/100)
输入 | f | Hz | 电网频率 | 50
输入 | Po | W | 电源的输出功率 | 10
输入 | η | % | 后级变换器的效率 | 85
2 | P | W | 整流器要提供的功率（后级的输入功率）：Po ÷ η | {Po}/({η}/100)
输入 | Vmin | V | 要求的纹波最低电压（后级在此电压下仍能满载工作） | 250
输入 | rec_mode | 0/1 | 1：全波整流 | 1
3 | Cin | μF | 最低电压、满载时所需的电容 | _xll.GetCin({Vin},{f},{P},{Vmin},{rec_mode})
输入 | 容差 | % | 电解电容的容量偏差 ±20% | 20
4 | C需 | μF | 容量偏低20%时仍不小于Cin的标称值：Cin ÷ (1 − 容差) | {Cin}/(1-{容差}/100)
5 | C标称 | μF | 选用E6系列（1、1.5、2.2、3.3、4.7、6.8 × 10ⁿ）中不小于C需的值 | 10^INT(LOG10({C需}))*INDEX(%(E6)s,MATCH({C需}/10^INT(LOG10({C需})),%(E6)s,-1))
6 | C下限 | μF | 容量偏低20%：C标称 × (1 − 容差) | {C标称}*(1-{容差}/100)
7 | 纹波(C下限) | 文本 | 最低电压、满载、容量下限时的纹波最低电压和电容电流 | _xll.GetVminIc({Vin},{f},{P},{C下限},{rec_mode})
8 | Vmin验算 | V | MID取“Vmin=”之后到“V”之前的字符，VALUE转为数值 | VALUE(MID({纹波(C下限)},6,FIND("V",{纹波(C下限)},2)-6))
9 | 结论 | 文本 | 容量下限时的纹波最低电压不低于要求的Vmin | IF({Vmin验算}>={Vmin},"满足","不满足")
10 | C上限 | μF | 容量偏高20%：充电脉冲更窄更高，电容电流最大 | {C标称}*(1+{容差}/100)
11 | 纹波(C上限) | 文本 | 最低电压、满载、容量上限时的纹波 | _xll.GetVminIc({Vin},{f},{P},{C上限},{rec_mode})
12 | Icrms | A | 取出“Icrms=”之后、末尾“A”之前的数：工频纹波电流的最大值 | VALUE(MID({纹波(C上限)},FIND("Icrms=",{纹波(C上限)})+6,LEN({纹波(C上限)})-FIND("Icrms=",{纹波(C上限)})-6))
输入 | RateLife | h | 选用电容（22 μF/400 V，105 ℃）的额定寿命（规格书） | 2000
输入 | RateTemp | ℃ | 额定温度（规格书） | 105
输入 | RateIrms | A | 额定纹波电流，100 Hz（规格书），须不小于Icrms | 0.2
输入 | ESR | Ω | 100 Hz下的等效串联电阻，与寿命模型相符的值（见第13、14步） | 1.4
输入 | d | mm | 电容直径 | 12.5
输入 | H | mm | 电容高度 | 20
13 | ΔTc额定 | ℃ | 额定纹波电流引起的外壳温升 | _xll.ECDeltaTc({RateIrms},{ESR},{d},{H})
14 | ΔTj额定 | ℃ | 额定纹波下的芯温升：ECLifeTime对105 ℃电容假定为5 ℃，ESR与之相符时约为5 | _xll.ECDeltaTj({ΔTc额定},{d})
15 | ΔTc | ℃ | 工作纹波电流Icrms引起的外壳温升 | _xll.ECDeltaTc({Icrms},{ESR},{d},{H})
16 | ΔTj | ℃ | 芯温升（外壳温升 × 按直径的系数） | _xll.ECDeltaTj({ΔTc},{d})
输入 | Ta | ℃ | 电容周围的空气温度（最高环境温度下机壳内） | 60
17 | 芯温 | ℃ | 电容芯部温度 = Ta + ΔTj | {Ta}+{ΔTj}
18 | 寿命 | h | 预计寿命：WorkTemp取环境温度Ta，纹波电流比计入自身发热（不要再加ΔTc） | _xll.ECLifeTime({RateLife},{RateTemp},{Ta},{Icrms},{RateIrms})
19 | 寿命(验算) | h | 用环境温度和外壳温升再算一次：ESR与模型相符时与第18步相近 | _xll.ECLifeTimeB({RateLife},{RateTemp},{Ta},{ΔTc},{d})
""".replace("%(E6)s", E6).splitlines()]
FIRST_ROW = 5

ASSUMPTIONS = [
    "寿命按“温度每降低10 ℃寿命加倍”估算，只计电解液的损耗，不计过电压、反向电压和机械应力。",
    "ECLifeTime的WorkTemp是电容周围的环境温度；纹波电流的发热由纹波电流比计入（额定纹波下105 ℃电容芯温升5 ℃，"
    "85 ℃电容10 ℃）。把环境温度加外壳温升作为WorkTemp会把自身发热计算两次。",
    "ESR取与寿命模型相符的值：额定纹波电流下芯温升约为5 ℃（第14步）。规格书的ESR更大时，电容比模型假定的更热，"
    "以ECLifeTimeB（第19步）的结果为准。",
    "纹波电流只计工频（100 Hz）分量；后级开关频率的纹波电流按规格书的频率系数折算后另行叠加。",
    "电网电压取额定值的−10%，容量偏差取±20%，效率取满载时的值；温度取最高环境温度下电容周围的空气温度。",
]


def chain(voltaryx):
    """The steps with their results: (step, quantity, unit, note, cell,
    formula or None for an input, value as cached: an input's literal, a
    result's exact double or text)."""
    rows = {quantity: FIRST_ROW + i for i, (_, quantity, _, _, _) in enumerate(STEPS)}
    refs = {quantity: "D%d" % row for quantity, row in rows.items()}
    values, steps = {}, []
    for step, quantity, unit, note, value in STEPS:
        ref = refs[quantity]
        if "{" not in value:
            values[ref] = float(value)
            steps.append((step, quantity, unit, note, ref, None, value))
            continue
        formula = value
        for name, cell in refs.items():
            formula = formula.replace("{%s}" % name, cell)
        if formula.startswith("_xll."):
            call = addin.call_arguments(formula[len("_xll."):])
            literal = "%s(%s)" % (call[0], ", ".join(cell_literal(values[a]) for a in call[1]))
            raw = addin.evaluate(voltaryx, [literal], raw=True)[0]
        else:
            raw = cell_literal(sheet_formulas.evaluate(formula, values.__getitem__)).strip('"')
        values[ref] = float(raw) if is_number(raw) else raw
        steps.append((step, quantity, unit, note, ref, formula, raw))
    return steps


def shown(raw):
    """What a step's value cell shows."""
    return workbook_layout.shown_number(float(raw)) if is_number(raw) else raw


def chain_sheet(voltaryx, sheet_type, styles):
    """The sheet and its column count."""
    sheet = sheet_type(NAME, styles, title_rows=4)
    sheet.text(1, 0, TITLE, "title", span=6)
    sheet.text(2, 0, INTRODUCTION + "参数（蓝色底）可以修改，后面各步随之重新计算。", span=6)
    sheet.text(4, 0, "步骤", "bold", fill=True)
    for i, h in enumerate(["量", "公式", "值", "单位", "说明"], 1):
        sheet.text(4, i, h, "bold", fill=True, right=i == VALUE_COLUMN)
    r = FIRST_ROW
    for step, quantity, unit, note, ref, formula, raw in chain(voltaryx):
        r = int(ref[1:])
        sheet.text(r, 0, step, "bold" if step != "输入" else "plain")
        sheet.text(r, 1, quantity)
        sheet.text(r, 4, unit)
        sheet.text(r, 5, note, wrap=True)
        if formula is None:
            sheet.number(r, VALUE_COLUMN, raw, fill=True)
        else:
            sheet.text(r, 2, "=" + formula.replace("_xll.", ""), wrap=True)
            sheet.result(r, VALUE_COLUMN, formula, raw)
    r += 2
    sheet.text(r, 0, "假定", "bold", fill=True)
    sheet.text(r, 1, "", fill=True, span=5)
    for i, assumption in enumerate(ASSUMPTIONS, 1):
        sheet.text(r + i, 0, "%d" % i)
        sheet.text(r + i, 1, assumption, span=5)
    return sheet, 6


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def cell_literal(value):
    """A cell's value as a formula literal: the shortest text of a double
    that reads back as the same double, or a quoted text."""
    if isinstance(value, float):
        return repr(value)
    return '"%s"' % value
