#!/usr/bin/python3
"""What each worksheet function needs beside its row in addin/function_list.h
and its definition in functions/: the places a person writes by hand because
they hold knowledge no list can give (the help page's text, worked examples
with what they show, reference values, the ranges the targets are compared
on, a unit test of the formula, the row of its registration that workbooks
and Excel rely on). Everything else (exports, catalogue,
registrations, metadata) is derived and needs nothing.

    python3 -m voltaryx_tools.catalogue.function_places VOLTARYX [SOURCE_ROOT]

VOLTARYX is a built command-line tool; the functions are those its add-in
registers. Prints one line for every place a function is missing from and
exits 1 when there is any; prints nothing and exits 0 when every function
has every place.
"""
import importlib.util
import os
import re
import sys

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import reference_formulas
from voltaryx_tools.catalogue import registrations as addin


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def places(root):
    """Each place: what it is, and a test of whether it holds a function."""
    groups = read(root, "help/groups.tsv")
    grouped = set()
    for line in groups.splitlines():
        fields = line.split("\t")
        if len(fields) >= 3 and not line.startswith("#"):
            grouped.update(fields[2].split(","))
    examples = {}
    for line in read(root, "help/examples.tsv").splitlines():
        if line and not line.startswith("#"):
            name = line.split("\t", 1)[0]
            examples[name] = examples.get(name, 0) + 1
    referenced = {formula.split("(", 1)[0] for formula, _, _ in reference_formulas.formulas(root)}
    fixed = read(root, "tests/unit/fixed_functions.h")
    module_spec = importlib.util.spec_from_file_location("random_formulas", os.path.join(root, "tools/voltaryx_tools/targets/random_formulas.py"))
    random_formulas = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(random_formulas)
    compared = {random_formulas.function_of(entry) for entry in random_formulas.RANGES}
    formula_tests = [os.path.join("tests/unit", f) for f in os.listdir(os.path.join(root, "tests/unit"))
                     if f.startswith("functions_") and f.endswith("_test.cpp")]
    formula_tests += [os.path.join("tests/host", f) for f in os.listdir(os.path.join(root, "tests/host"))
                      if f.endswith("_test.cpp")]
    unit_tests = "".join(read(root, f) for f in sorted(formula_tests))

    def named(text, name):
        return re.search(r"\b%s\b" % re.escape(name), text) is not None

    return [
        ("help/functions/%s.txt: its help page's text",
         lambda n: os.path.exists(os.path.join(root, "help/functions/%s.txt" % n))),
        ("help/groups.tsv: the topic group it belongs to", lambda n: n in grouped),
        ("help/examples.tsv: two or more worked examples", lambda n: examples.get(n, 0) >= 2),
        ("tests/reference_formulas.tsv: a reference call with its exact result", lambda n: n in referenced),
        ("tools/voltaryx_tools/targets/random_formulas.py: the argument ranges its targets are compared on",
         lambda n: n in compared),
        ("tests/unit/functions_*_test.cpp or tests/host/: a test of its formula", lambda n: named(unit_tests, n)),
        ("tests/unit/fixed_functions.h: its row of fixed name, type text and help topic",
         lambda n: 'XLSTR("%s")' % n in fixed),
    ]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    root = sys.argv[2] if len(sys.argv) == 3 else SOURCE
    missing, each_place = [], places(root)
    for name in addin.function_names(sys.argv[1]):
        for what, holds in each_place:
            if not holds(name):
                missing.append("%s: %s" % (name, what % name if "%s" in what else what))
    for line in missing:
        print(line)
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()
