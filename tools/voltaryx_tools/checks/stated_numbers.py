"""Checks the numbers that the help texts and the design example state
about the functions, computed again here from the add-in's results:

- every call written with its value in a function's text, such as
  "ECLifeTime(2000, 105, 65, 0, 1) = 32000 h", gives that value to the
  digits written;
- the stated deviations: SkinDepth's temperature factor against copper's
  coefficient referred to 20 ℃, RacSine against the exact solution of a
  round wire (Bessel functions of a complex argument);
- the design example holds together: the standard capacitor is at least
  the needed one and passes at its low tolerance, the ESR makes the rated
  ripple heat the core by the 5 ℃ the life model assumes, so that the two
  life estimates agree, and the working ripple is within the rating.

    python3 -m voltaryx_tools.checks.stated_numbers --voltaryx PATH

Exits 1 and names every difference.
"""

import argparse
import math
import os
import re
import sys

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.checks.report import finish
from voltaryx_tools.workbooks import chain as workbook_chain

HERE = os.path.join(SOURCE, "help")
CALL = re.compile(r"(?<![A-Za-z0-9_])([A-Za-z_]\w*\((?:-?[0-9.]+, )*-?[0-9.]+\)) = (-?[0-9]+(?:\.[0-9]+)?)")
SIGMA20, MU0 = 58004640.37122971, 4e-7 * math.pi


def texts():
    folder = os.path.join(HERE, "functions")
    return {name[:-4]: open(os.path.join(folder, name), encoding="utf-8").read() for name in sorted(os.listdir(folder))}


def bessel(n, z):
    """J_n(z) of a complex z by its power series (|z| below about 20)."""
    term = (z / 2) ** n / math.factorial(n)
    total, k = term, 0
    while abs(term) > 1e-18 * abs(total) or k < 5:
        k += 1
        term *= -(z / 2) ** 2 / (k * (k + n))
        total += term
    return total


def exact_ratio(d_mm, f_khz):
    """AC over DC resistance of a round copper wire at 20 ℃."""
    delta = math.sqrt(2 / (2 * math.pi * f_khz * 1e3 * MU0 * SIGMA20))
    z = (1 - 1j) / delta * d_mm / 2e3
    return (z / 2 * bessel(0, z) / bessel(1, z)).real, d_mm / 1e3 / delta


def percent(x):
    return "%.1f%%" % (100 * x)


def check_calls(voltaryx, by_name):
    cases = [(name, call, shown) for name, text in by_name.items() for call, shown in CALL.findall(text)]
    problems = [] if cases else ["no call with its value in any function text"]
    for (name, call, shown), value in zip(cases, addin.evaluate(voltaryx, [c for _, c, _ in cases], raw=True)):
        decimals = len(shown.partition(".")[2])
        if abs(float(value) - float(shown)) > 0.5 * 10 ** -decimals:
            problems.append("%s: %s = %s, the add-in gives %s" % (name, call, shown, value))
    return problems


def check_deviations(voltaryx, by_name):
    problems = []

    def stated(name, text, why):
        if text not in by_name[name]:
            problems.append("%s: computed %r (%s), which its text does not state" % (name, text, why))

    hot, cold = (float(v) for v in addin.evaluate(voltaryx, ["SkinDepth(100, 100)", "SkinDepth(100, 20)"],
                                                 raw=True))
    factor, copper = (hot / cold) ** 2, (234.5 + 100) / (234.5 + 20)
    stated("SkinDepth", "kT = %.4f" % factor, "the resistivity factor at 100 ℃")
    stated("SkinDepth", "= %.4f" % copper, "copper's factor referred to 20 ℃")
    stated("SkinDepth", "偏大" + percent(factor / copper - 1), "the resistivity at 100 ℃")
    stated("SkinDepth", "集肤深度偏大" + percent(math.sqrt(factor / copper) - 1), "the skin depth at 100 ℃")
    for name in ("RacSine", "RacSquare"):
        stated(name, "100 ℃时偏大" + percent(factor / copper - 1), "the resistance at 100 ℃")

    diameters = [round(0.1 + 0.01 * i, 2) for i in range(390)] + [1]
    results = addin.evaluate(voltaryx, ["RacSine(1, %g, 100, 20, 0)" % d for d in diameters], raw=True)
    deviations = []
    for d, result in zip(diameters, results):
        exact, ratio = exact_ratio(d, 100)
        deviations.append((float(result) / exact - 1, ratio))
    example, ratio = deviations[-1]
    stated("RacSine", "d/δ = %.2f）时本函数偏大%s" % (ratio, percent(example)), "1 mm at 100 kHz")
    largest = max(deviations)
    stated("RacSine", "d/δ约为%.0f时偏大最多，约%s" % (largest[1], percent(largest[0])), "the largest deviation")
    near_two = min(deviations, key=lambda x: abs(x[1] - 2))
    stated("RacSine", "d/δ约为2时偏小约%.0f%%" % (-100 * near_two[0]), "at d = 2δ")
    beyond = max(abs(x) for x, r in deviations if r > 10) if any(r > 10 for _, r in deviations) else None
    if beyond is None or beyond >= 0.004:
        problems.append("RacSine: beyond d/δ = 10 the deviation is %s, not under 0.4%%" % beyond)
    return problems


def check_design(voltaryx):
    values = {quantity: raw for _, quantity, _, _, _, _, raw in workbook_chain.chain(voltaryx)}
    number = lambda quantity: float(values[quantity])
    problems = []
    if not number("C需") <= number("C标称") < 1.5 * number("C需"):
        problems.append("design: the standard capacitor %s μF for a needed %s μF" % (values["C标称"], values["C需"]))
    if values["结论"] != "满足" or number("Vmin验算") < number("Vmin"):
        problems.append("design: the capacitor at its low tolerance leaves %s V" % values["Vmin验算"])
    if abs(number("ΔTj额定") - 5) > 0.05:
        problems.append("design: the rated ripple heats the core %s ℃, the life model assumes 5" % values["ΔTj额定"])
    if abs(number("寿命(验算)") / number("寿命") - 1) > 0.001:
        problems.append("design: the two life estimates %s h and %s h differ" % (values["寿命"], values["寿命(验算)"]))
    if number("Icrms") > number("RateIrms"):
        problems.append("design: the ripple current %s A exceeds the rating" % values["Icrms"])
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    arguments = parser.parse_args()
    by_name = texts()
    problems = (check_calls(arguments.voltaryx, by_name) + check_deviations(arguments.voltaryx, by_name)
                + check_design(arguments.voltaryx))
    return finish("stated_numbers", "%d function texts and the design example" % len(by_name), problems,
                  "every stated number as computed")


if __name__ == "__main__":
    sys.exit(main())
