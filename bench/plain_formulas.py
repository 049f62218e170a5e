#!/usr/bin/python3
"""The yardstick for voltaryx's batch mode: a plain Python script that reads
the same formulas, one a line, computes CR, LR and RCDT with the same
operation order, and prints each result as a cell shows it (15 significant
digits; an exact half rounds to even here, away from zero in voltaryx). It
handles nothing else: a line it cannot read prints #NAME?."""
import math
import re
import sys

PI = 3.1415926535898
CALL = re.compile(r"^\s*=?\s*(\w+)\s*\((.*)\)\s*$")


def cr(c, f):
    if not (c > 0 and f > 0):
        return "#VALUE!"
    return (1 / (((2 * PI) * f) * c)) * 1000


def lr(l, f):
    if not (l > 0 and f > 0):
        return "#VALUE!"
    return (((2 * PI) * f) * l) / 1000


def rcdt(r, c, e, vc):
    if not (r > 0 and c > 0 and e > 0 and vc > 0):
        return "#VALUE!"
    return (math.log(vc / e) * ((-r) * c)) / 1000


FUNCTIONS = {"CR": cr, "LR": lr, "RCDT": rcdt}


def shown(value):
    """As a cell in the General format: 15 significant digits, fixed
    notation for decimal exponents from -5 to 14, else 1.5E+15."""
    if isinstance(value, str):
        return value
    if value != value or value in (math.inf, -math.inf):
        return "#NUM!"
    if value == 0:
        return "0"
    mantissa, exponent = ("%.14e" % value).split("e")
    exponent = int(exponent)
    sign = "-" if mantissa[0] == "-" else ""
    digits = mantissa.lstrip("-").replace(".", "").rstrip("0") or "0"
    if -5 <= exponent <= 14:
        if exponent < 0:
            return sign + "0." + "0" * (-exponent - 1) + digits
        whole = digits[:exponent + 1].ljust(exponent + 1, "0")
        fraction = digits[exponent + 1:]
        return sign + whole + ("." + fraction if fraction else "")
    text = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    return "%s%sE%s%02d" % (sign, text, "-" if exponent < 0 else "+", abs(exponent))


def main():
    out = []
    for line in sys.stdin:
        match = CALL.match(line)
        function = FUNCTIONS.get(match.group(1).upper()) if match else None
        if function is None:
            out.append("#NAME?")
            continue
        try:
            out.append(shown(function(*[float(a) for a in match.group(2).split(",")])))
        except (ValueError, TypeError, ZeroDivisionError):
            out.append("#VALUE!")
    sys.stdout.write("\n".join(out) + ("\n" if out else ""))


if __name__ == "__main__":
    main()
