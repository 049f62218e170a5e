"""Checks the LibreOffice Calc extension in headless LibreOffice: installed
with `unopkg add` into a throwaway profile, its results must be those of
the command-line tool to the bit.

    python3 -m voltaryx_tools.calc.check_extension OXT VOLTARYX CHECK [ARG]

CHECK is one of
  random [COUNT]  the random formulas of every function (COUNT of each
                  entry, default 100), their arguments in cells, RCTTS and
                  RCSTT as array formulas over three cells
  cases           a table of formulas over ranges, arrays, omitted
                  arguments, texts, booleans and error cells, each against
                  the command line's formula it must equal; then a changed
                  cell recalculates, and the sheet saved as .ods and
                  opened again gives the same results from the same formulas
  texts           the function wizard's texts of every function, under an
                  English and a Chinese interface, and the services the
                  extension's components offer
  workbook XLSX   an Excel workbook whose formulas call _xll.Name(...) (the
                  examples workbook): opened, its formulas are rewritten and
                  compute the values Excel's file holds, to the bit
Exits 1 when any result differs.
"""
import math
import os
import re
import sys
import time
import zipfile
import xml.etree.ElementTree as ET

from voltaryx_tools.calc import make_extension, sheet_results
from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.calc.office import Office, properties
from voltaryx_tools.targets import library_calls, random_formulas

# The first columns hold a row's arguments; its formula is in this one.
FORMULA_COLUMN = 30


def column_name(index):
    name = ""
    index += 1
    while index:
        index, r = divmod(index - 1, 26)
        name = chr(65 + r) + name
    return name


def cell_value(text):
    """A random formula's argument as the content of a cell: a number, or
    the text of a quoted text. Calc has no booleans: TRUE is 1."""
    if text.startswith('"'):
        return text[1:-1]
    return float(library_calls.argument_value(text))


def same_as_expected(line, result):
    """Whether Calc's result is the command line's line, or Calc's own
    error Err:NNN where that is what is expected."""
    if line.startswith("Err:"):
        return result == ("E", -int(line[4:]))
    return library_calls.same(line, result)


def compare(label, pairs):
    """pairs: (formula, command line's line, Calc's result); prints and
    counts the differences."""
    differ = [(f, c, r) for f, c, r in pairs if not same_as_expected(c, r)]
    for formula, cli, result in differ[:10]:
        print("  %s: %s\n      command line %s\n      Calc         %r" % (label, formula, cli, result))
    print("%s: %d of %d results differ" % (label, len(differ), len(pairs)))
    return not differ


def check_random(office, voltaryx, count):
    formulas = list(random_formulas.formulas(count))
    cli = addin.evaluate(voltaryx, formulas, raw=True)
    document = office.new_spreadsheet()
    sheets = document.getSheets()
    sheets.insertNewByName("columns", 1)
    scalar, column = sheets.getByIndex(0), sheets.getByIndex(1)
    scalar_rows, column_rows = [], []
    for formula in formulas:
        name, arguments = addin.call_arguments(formula)
        (column_rows if name in ("RCTTS", "RCSTT") else scalar_rows).append((formula, name, arguments))
    start = time.monotonic()
    # Scalar results: one row each, the arguments in A.. and the formula in
    # FORMULA_COLUMN; rows of the same function are filled at once.
    row = 0
    while row < len(scalar_rows):
        name = scalar_rows[row][1]
        end = row
        while end < len(scalar_rows) and scalar_rows[end][1] == name and \
                len(scalar_rows[end][2]) == len(scalar_rows[row][2]):
            end += 1
        width = len(scalar_rows[row][2])
        if width:
            scalar.getCellRangeByPosition(0, row, width - 1, end - 1).setDataArray(
                tuple(tuple(cell_value(a) for a in r[2]) for r in scalar_rows[row:end]))
        scalar.getCellRangeByPosition(FORMULA_COLUMN, row, FORMULA_COLUMN, end - 1).setFormulaArray(
            tuple(("=%s(%s)" % (name, ";".join("%s%d" % (column_name(k), i + 1) for k in range(width))),)
                  for i in range(row, end)))
        row = end
    # Column results: an array formula over three cells for each.
    for i, (formula, name, arguments) in enumerate(column_rows):
        top = 3 * i
        column.getCellRangeByPosition(0, top, len(arguments) - 1, top).setDataArray(
            (tuple(cell_value(a) for a in arguments),))
        column.getCellRangeByPosition(4, top, 4, top + 2).setArrayFormula(
            "=%s(%s)" % (name, ";".join("%s%d" % (column_name(k), top + 1) for k in range(len(arguments)))))
    document.calculateAll()
    seconds = time.monotonic() - start
    # Both lists keep the formulas' order.
    scalars = iter(sheet_results.cell_results(scalar, FORMULA_COLUMN, 0, len(scalar_rows)))
    columns = iter([sheet_results.column_result(column, 4, 3 * i) for i in range(len(column_rows))])
    pairs = [(formula, line, next(columns) if formula.split("(", 1)[0] in ("RCTTS", "RCSTT") else next(scalars))
             for formula, line in zip(formulas, cli)]
    document.close(True)
    print("random: %d formulas filled and calculated in %.1f s" % (len(formulas), seconds))
    return compare("random", pairs)


# The cells the cases read: H1:H6 hold 10, 20, nothing, 30, TRUE and a
# text; J1 is an error; K1:L1 hold 50 and 60; M1 the double below 0.5.
FIXTURE = {"H1": 10.0, "H2": 20.0, "H4": 30.0, "H5": "=TRUE()", "H6": "abc", "J1": "=1/0",
           "K1": 50.0, "L1": 60.0, "M1": 0.49999999999999994}

# (Calc's formula, the command line's formula whose result it must be).
# Where the two read differently, Calc cannot pass what Excel passes.
CASES = [
    ("=CR(1;50)", "CR(1,50)"),
    # Omitted arguments are Excel's 0, trailing or between others.
    ("=GETCIN(220;50;10;250)", "GetCin(220,50,10,250,)"),
    ("=GETCIN(220;50;10;250;)", "GetCin(220,50,10,250,)"),
    ("=GETCIN(220;;10;250;1)", "GetCin(220,,10,250,1)"),
    ("=CR(1)", "CR(1,)"),
    ("=IRMSTRAPEZIAWAVE(10;H3;0.5)", "IrmsTrapeziaWave(10,0,0.5)"),
    # Texts that read as numbers are those numbers; other texts #VALUE!.
    ('=GETCIN(220;50;10;250;"0.5")', 'GetCin(220,50,10,250,"0.5")'),
    ('=CR(" 2.5e-1 ";50)', "CR(0.25,50)"),
    ('=CR("abc";50)', 'CR("abc",50)'),
    ('=IRMSTRAPEZIAWAVE(10;"abc";0.5)', 'IrmsTrapeziaWave(10,"abc",0.5)'),
    ('=GETCIN(220;50;10;250;"one")', 'GetCin(220,50,10,250,"one")'),
    ("=CR(H6;50)", 'CR("abc",50)'),
    # Selectors are rounded half away from zero; out of range is #NUM!.
    ("=GETCIN(220;50;10;250;M1)", "GetCin(220,50,10,250,0.49999999999999994)"),
    ("=GETCIN(220;50;10;250;-0.5)", "GetCin(220,50,10,250,-0.5)"),
    ("=GETCIN(220;50;10;250;65536)", "GetCin(220,50,10,250,65536)"),
    ("=GETCIN(220;50;10;250;TRUE())", "GetCin(220,50,10,250,TRUE)"),
    # Text results, errors of the functions, errors of the arguments.
    ("=GETVMINIC(220;50;10;4.7;1)", "GetVminIc(220,50,10,4.7,1)"),
    ("=GETVMINIC(220;50;10;-4.7;1)", "GetVminIc(220,50,10,-4.7,1)"),
    ("=SKINDEPTH(-1;20)", "SkinDepth(-1,20)"),
    ("=CR(1/0;50)", "CR(#DIV/0!,50)"),
    ("=CR(J1;50)", "CR(#DIV/0!,50)"),
    # ResistorParallel over values, ranges and arrays, walked in order,
    # empty cells skipped.
    ("=RESISTORPARALLEL(10;20;30)", "ResistorParallel(10,20,30)"),
    ("=RESISTORPARALLEL(H1:H4;5)", "ResistorParallel(10,20,30,5)"),
    ("=RESISTORPARALLEL(H1:H2;H4;K1:L1)", "ResistorParallel(10,20,30,50,60)"),
    ("=RESISTORPARALLEL({10;20;30})", "ResistorParallel({10,20,30})"),
    ("=RESISTORPARALLEL(10;;20)", "ResistorParallel(10,,20)"),
    ("=RESISTORPARALLEL(H3)", "ResistorParallel()"),
    ("=RESISTORPARALLEL(10;0)", "ResistorParallel(10,0)"),
    ("=RESISTORPARALLEL(10;H6)", 'ResistorParallel(10,"abc")'),
    ("=RESISTORPARALLEL(H1:H6)", 'ResistorParallel(10,"abc")'),
    # A boolean is a number in Calc: TRUE counts as 1 (Excel: #VALUE!).
    ("=RESISTORPARALLEL(10;TRUE())", "ResistorParallel(10,1)"),
    ("=RESISTORPARALLEL(H1:H5)", "ResistorParallel(10,20,30,1)"),
    # An error cell in a range: Calc passes no range holding an error and
    # shows its own error for the argument, Err:504 (Excel: #DIV/0!; H1:J1
    # holds J1).
    ("=RESISTORPARALLEL(H1:J1)", "Err:504"),
    ("=CR(H1:J1;50)", "Err:504"),
    # A single error cell passes as in Excel.
    ("=RESISTORPARALLEL(H1;J1)", "ResistorParallel(10,#DIV/0!)"),
    # More numbers than the library takes in one call.
    ("=RESISTORPARALLEL(%s)" % ";".join(["10"] * 29), "ResistorParallel(%s)" % ",".join(["10"] * 29)),
    ("=RESISTORPARALLEL(%s)" % ";".join(["10"] * 30), "ResistorParallel()"),
]

# Array formulas: (rows, columns, Calc's formula, the command line's
# formula of each cell, row by row).
ARRAY_CASES = [
    (2, 1, "=CR(H1:H2;50)", ["CR(10,50)", "CR(20,50)"]),
    (2, 2, "=CR(H1:H2;K1:L1)", ["CR(10,50)", "CR(10,60)", "CR(20,50)", "CR(20,60)"]),
    # A place outside the shorter argument is #N/A, as in Excel.
    (3, 1, "=CR(H1:H2;H1:H3)", ["CR(10,10)", "CR(20,20)", "#N/A"]),
    (3, 1, "=RCTTS(10;20;30)", None),
    (3, 1, "=RCSTT(H1;H2;H4)", None),
]
COLUMN_CLI = {"=RCTTS(10;20;30)": "RCTTS(10,20,30)", "=RCSTT(H1;H2;H4)": "RCSTT(10,20,30)"}


def fill_fixture(sheet):
    for address, value in FIXTURE.items():
        cell = sheet.getCellRangeByName(address)
        if isinstance(value, float):
            cell.setValue(value)
        elif value.startswith("="):
            cell.setFormula(value)
        else:
            cell.setString(value)


def place_cases(sheet):
    """Writes the cases into column A and the array cases from column C;
    gives what to read back: (label, reader, command line's formulas)."""
    for i, (formula, _) in enumerate(CASES):
        sheet.getCellByPosition(0, i).setFormula(formula)
    row = 0
    for rows, columns, formula, _ in ARRAY_CASES:
        sheet.getCellRangeByPosition(2, row, 2 + columns - 1, row + rows - 1).setArrayFormula(formula)
        row += rows + 1


def read_cases(sheet):
    """(formula, command line's formula, Calc's result) of every case."""
    out = []
    for (formula, cli), result in zip(CASES, sheet_results.cell_results(sheet, 0, 0, len(CASES))):
        out.append((formula, cli, result))
    row = 0
    for rows, columns, formula, clis in ARRAY_CASES:
        if clis is None:
            out.append((formula, COLUMN_CLI[formula], sheet_results.column_result(sheet, 2, row)))
        else:
            for j in range(columns):
                for i, result in enumerate(sheet_results.cell_results(sheet, 2 + j, row, rows)):
                    out.append(("%s[%d,%d]" % (formula, i, j), clis[i * columns + j], result))
        row += rows + 1
    return out


def cli_lines(voltaryx, formulas):
    """The command line's result of each formula; an error value (or
    Calc's own Err:NNN) written as the formula is that error."""
    given = [f for f in formulas if f.startswith("#") or f.startswith("Err:")]
    needed = [f for f in formulas if f not in given]
    lines = dict(zip(needed, addin.evaluate(voltaryx, needed, raw=True)))
    return [f if f in given else lines[f] for f in formulas]


def compare_cases(label, cases, voltaryx):
    lines = cli_lines(voltaryx, [c for _, c, _ in cases])
    pairs = [(f, line, r) for (f, _, r), line in zip(cases, lines)]
    return compare(label, pairs)


def check_cases(office, voltaryx):
    document = office.new_spreadsheet()
    sheet = document.getSheets().getByIndex(0)
    fill_fixture(sheet)
    place_cases(sheet)
    document.calculateAll()
    same = compare_cases("cases", read_cases(sheet), voltaryx)
    formulas = [sheet.getCellByPosition(0, i).getFormula() for i in range(len(CASES))]

    # A changed argument recalculates its formulas (automatic recalculation).
    sheet.getCellRangeByName("H1").setValue(15.0)
    probe = sheet.getCellRangeByName("A%d" % (len(CASES) + 2))
    probe.setFormula("=CR(H1;50)")
    sheet.getCellRangeByName("H1").setValue(12.5)
    recalculated = sheet_results.cell_results(sheet, 0, len(CASES) + 1, 1)[0]
    same = compare("recalculation", [("=CR(H1;50) after H1 := 12.5",
                                      cli_lines(voltaryx, ["CR(12.5,50)"])[0], recalculated)]) and same
    sheet.getCellRangeByName("H1").setValue(10.0)
    probe.setString("")

    # Saved as .ods and opened again: the same formulas, the same results.
    path = os.path.join(office.shared_folder(), "cases.ods")
    document.storeToURL("file://" + path, properties(FilterName="calc8"))
    document.close(True)
    document = office.load(path)
    sheet = document.getSheets().getByIndex(0)
    # An .ods file holds numbers to 15 significant digits (LibreOffice 7.4
    # writes them so): the one input with more digits is typed again.
    sheet.getCellRangeByName("M1").setValue(FIXTURE["M1"])
    document.calculateAll()
    again = [sheet.getCellByPosition(0, i).getFormula() for i in range(len(CASES))]
    lost = [(a, b) for a, b in zip(formulas, again) if a != b]
    for a, b in lost:
        print("  .ods: the formula %s reads back as %s" % (a, b))
    same = compare_cases("cases from .ods", read_cases(sheet), voltaryx) and same and not lost
    document.close(True)
    return same


SHEET_NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
            "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
RELS_NS = {"p": "http://schemas.openxmlformats.org/package/2006/relationships"}


def cell_position(reference):
    match = re.fullmatch(r"([A-Z]+)(\d+)", reference)
    column = 0
    for c in match.group(1):
        column = column * 26 + ord(c) - 64
    return column - 1, int(match.group(2)) - 1


def cached_results(xlsx):
    """{(sheet index, column, row): (formula, cached result)} of every cell
    whose formula (or whose array formula) calls _xll., as Excel's file
    holds them."""
    found = {}
    with zipfile.ZipFile(xlsx) as z:
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels.findall("p:Relationship", RELS_NS)}
        sheets = workbook.findall("m:sheets/m:sheet", SHEET_NS)
        for index, sheet in enumerate(sheets):
            target = targets[sheet.get("{%s}id" % SHEET_NS["r"])].lstrip("/")
            path = target if target.startswith("xl/") else "xl/" + target
            root = ET.fromstring(z.read(path))
            arrays = []
            cells = root.findall(".//m:sheetData/m:row/m:c", SHEET_NS)
            for c in cells:
                f = c.find("m:f", SHEET_NS)
                if f is not None and f.text and "_xll." in f.text and f.get("t") == "array":
                    (c0, r0), (c1, r1) = (cell_position(x) for x in f.get("ref").split(":"))
                    arrays.append((c0, r0, c1, r1, f.text))
            for c in cells:
                column, row = cell_position(c.get("r"))
                f = c.find("m:f", SHEET_NS)
                formula = f.text if f is not None and f.text and "_xll." in f.text else None
                for c0, r0, c1, r1, text in arrays:
                    if c0 <= column <= c1 and r0 <= row <= r1:
                        formula = text
                if formula is None:
                    continue
                v = c.find("m:v", SHEET_NS)
                value = v.text if v is not None else ""
                kind = c.get("t")
                if kind == "e":
                    result = ("E", library_calls.ERROR_CODES[value])
                elif kind == "str":
                    result = ("T", value)
                else:
                    result = ("N", float(value))
                found[index, column, row] = (formula, result)
    return found


def same_result(expected, got):
    if expected[0] != got[0]:
        return False
    if expected[0] == "N":
        return library_calls.bits(expected[1]) == library_calls.bits(got[1])
    return expected[1] == got[1]


def check_workbook(office, xlsx):
    expected = cached_results(xlsx)
    document = office.load(xlsx)
    sheets = document.getSheets()
    differ, unfixed = [], []
    for (index, column, row), (formula, result) in sorted(expected.items()):
        sheet = sheets.getByIndex(index)
        got = sheet_results.cell_results(sheet, column, row, 1)[0]
        text = sheet.getCellByPosition(column, row).getFormula()
        if "_xll" in text.lower():
            unfixed.append((formula, text))
        if not same_result(result, got):
            differ.append((sheets.getElementNames()[index], column_name(column), row + 1, formula, result, got))
    for name, column, row, formula, result, got in differ[:10]:
        print("  %s!%s%d %s: Excel's file %r, Calc %r" % (name, column, row, formula, result, got))
    for formula, text in unfixed[:5]:
        print("  not rewritten: %s reads %s" % (formula, text))
    modified = document.isModified()
    if modified:
        print("  the workbook counts as modified after it was opened")
    document.close(True)
    print("workbook: %d of %d cells of _xll. formulas differ from Excel's cached values, %d not rewritten"
          % (len(differ), len(expected), len(unfixed)))
    return bool(expected) and not differ and not unfixed and not modified


# The interfaces the wizard's texts are checked under: the environment
# that makes soffice start with that language.
INTERFACES = {"en-US": {"LC_ALL": "C.UTF-8", "LANGUAGE": "en_US"},
              "zh-CN": {"LC_ALL": "zh_CN.UTF-8", "LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN"}}


# What each of the extension's implementations must offer: Calc finds an
# add-in among the com.sun.star.sheet.AddIn services, and the job that
# rewrites Excel's formulas is started as a com.sun.star.task.Job.
SERVICES = {make_extension.IMPLEMENTATION: ("com.sun.star.sheet.AddIn",),
            make_extension.FIXUP: ("com.sun.star.task.Job",)}


def check_services(office):
    """The implementations LibreOffice lists under each service, and the
    services their factories say they offer. (The factories, not the
    components: asking soffice over the socket for a Functions object
    makes it exit here.)"""
    manager = office.context.ServiceManager
    wrong = []
    for implementation, services in SERVICES.items():
        for service in services:
            listed = manager.createContentEnumeration(service)
            factory = None
            while listed.hasMoreElements():
                candidate = listed.nextElement()
                if candidate.getImplementationName() == implementation:
                    factory = candidate
            if factory is None:
                wrong.append("%s: not listed under %s" % (implementation, service))
            elif not factory.supportsService(service):
                wrong.append("%s: says it does not offer %s" % (implementation, service))
    for line in wrong:
        print("  " + line)
    print("services: %d of %d wrong" % (len(wrong), sum(len(s) for s in SERVICES.values())))
    return not wrong


def check_texts(oxt, voltaryx):
    """What Calc's function wizard shows for every function, under each
    interface language: the add-in's registered help, argument names and
    argument helps."""
    names = addin.function_names(voltaryx)
    registrations = addin.registrations(voltaryx, names)
    same = True
    for language, env in INTERFACES.items():
        with Office(oxt, env=env) as office:
            same = check_services(office) and same
            descriptions = office.context.ServiceManager.createInstanceWithContext(
                "com.sun.star.sheet.FunctionDescriptions", office.context)
            shown = {}
            for i in range(descriptions.getCount()):
                d = {p.Name: p.Value for p in descriptions.getByIndex(i)}
                shown[d["Name"]] = d
        wrong = []
        for name in names:
            r = registrations[name]
            d = shown.get(name.upper())
            if d is None:
                wrong.append("%s: not in the wizard" % name)
                continue
            arguments = [(a.Name, a.Description) for a in d["Arguments"]]
            if make_extension.takes_records(r):
                expected = [(",".join(r["arguments"]), r["argument_helps"][0])]
            else:
                expected = list(zip(r["arguments"], r["argument_helps"]))
            if d["Description"] != r["help"]:
                wrong.append("%s: the wizard says %r" % (name, d["Description"]))
            if arguments != expected:
                wrong.append("%s: the wizard's arguments are %r" % (name, arguments))
        for line in wrong:
            print("  %s %s" % (language, line))
        print("texts under %s: %d of %d functions differ" % (language, len(wrong), len(names)))
        same = same and not wrong
    return same


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    oxt, voltaryx, check = sys.argv[1:4]
    rest = sys.argv[4:]
    if check == "texts":
        sys.exit(0 if check_texts(oxt, voltaryx) else 1)
    with Office(oxt) as office:
        if check == "random":
            ok = check_random(office, voltaryx, int(rest[0]) if rest else 100)
        elif check == "cases":
            ok = check_cases(office, voltaryx)
        elif check == "workbook":
            ok = check_workbook(office, rest[0])
        else:
            sys.exit(__doc__)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
