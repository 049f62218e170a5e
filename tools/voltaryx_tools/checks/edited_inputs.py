"""Checks that the examples workbook stays legible when a user types other
inputs: every call of the add-in is evaluated again by the voltaryx tool
with each argument cell's value scaled by a table of factors, and each new
numeric result, shown in its cell's number format, must give the result to
at least 4 significant digits and fit its column (measured with real font
metrics, as the widths check measures).

    python3 -m voltaryx_tools.checks.edited_inputs --voltaryx PATH FILE.xlsx

Exits 1 and names every problem.
"""

import argparse
import re
import sys

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.checks import examples as check_examples
from voltaryx_tools.checks import workbook_layout as layout_check
from voltaryx_tools.checks.report import finish
from voltaryx_tools.workbooks import layout as workbook_layout

MAIN = "{%s}" % workbook_layout.MAIN
DIGITS = 4
# Factors an edited argument is multiplied by: small and large steps, and
# values that give long decimal fractions. Variant k multiplies argument j
# by FACTORS[(k + j) % len(FACTORS)], so that arguments change differently.
FACTORS = [0.37, 1.9, 13.7, 0.011, 3.3, 0.7071, 0.98, 57.0]
REFERENCE = re.compile(r"\b([A-Z]+\d+)(?::([A-Z]+\d+))?\b")


def edited_calls(path):
    """For each call of the add-in: sheet, the cells its result fills, and
    the calls with edited arguments (one per variant)."""
    elements = dict(layout_check.sheets(path)[0])
    found = []
    for name, cells in check_examples.workbook_sheets(path):
        for ref, cell in cells.items():
            f = cell.find(MAIN + "f")
            if f is None or "_xll." not in f.text:
                continue
            filled = check_examples.filled_cells(ref, f)
            call = check_examples.add_in_call(f.text)
            variants = []
            for k in range(len(FACTORS)):
                position = [0]

                def edited(match):
                    refs = check_examples.cell_range(match.group(1), match.group(2)) if match.group(2) else [
                        match.group(1)]
                    values = []
                    for r in refs:
                        factor = FACTORS[(k + position[0]) % len(FACTORS)]
                        position[0] += 1
                        values.append(repr(float(check_examples.cached_value(cells[r])) * factor))
                    return "{%s}" % ",".join(values) if match.group(2) else values[0]
                variants.append(REFERENCE.sub(edited, call))
            found.append((name, elements[name], filled, cell, variants))
    return found


def check(voltaryx, path):
    _, formats = layout_check.sheets(path)
    measure = layout_check.Measure()
    calls = edited_calls(path)
    results = iter(addin.evaluate(voltaryx, [v for c in calls for v in c[4]], raw=True))
    problems, shown_count = [], 0
    for sheet_name, sheet, filled, cell, variants in calls:
        style = formats[int(cell.get("s", 0))]
        widths = layout_check.column_widths(sheet)
        numbers = 0
        for variant in variants:
            result = next(results)
            for ref, value in zip(filled, addin.array_elements(result) or [result]):
                try:
                    value = float(value)
                except ValueError:
                    continue  # a text or an error value: shown as it is
                try:
                    shown = workbook_layout.shown_number(value, style["code"])
                except ValueError as error:
                    problems.append("%s!%s: %s" % (sheet_name, ref, error))
                    continue
                numbers += 1
                if not workbook_layout.agrees(shown, value, DIGITS):
                    problems.append("%s!%s: %s = %r shows %r, fewer than %d significant digits"
                                    % (sheet_name, ref, variant, value, shown, DIGITS))
                column = layout_check.column_index(re.match(r"[A-Z]+", ref).group(0))
                pixels = layout_check.text_pixels(widths, column, 1, style["indent"])
                if measure.text(shown, style["bold"], style["points"]) > pixels:
                    problems.append("%s!%s: %s shows %r, wider than its column"
                                    % (sheet_name, ref, variant, shown))
        shown_count += numbers
        if numbers == 0 and check_examples.cached_value(cell)[0] not in '"#':
            problems.append("%s!%s: no edited input gave a number (%s)" % (sheet_name, filled[0], variants[0]))
    return problems, "%d calls, %d results of edited inputs" % (len(calls), shown_count)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("workbook")
    arguments = parser.parse_args()
    problems, subject = check(arguments.voltaryx, arguments.workbook)
    return finish("edited_inputs", subject, problems, "every result legible")


if __name__ == "__main__":
    sys.exit(main())
