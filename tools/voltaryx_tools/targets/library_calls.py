#!/usr/bin/python3
"""The random formulas (random_formulas) as calls of the C library, and
the comparison of the library's results with the command line's: the
library on each target (through clib/tests/run_calls.c, see
compare_targets) and the Python package (python/tests) must give what
`voltaryx --raw` prints, to the bit.

    python3 -m voltaryx_tools.targets.library_calls CLI RUNNER [COUNT] [-- EMULATOR...]

runs COUNT formulas of every entry (default 200) through the command-line
tool CLI and the call runner RUNNER (under EMULATOR when given) and exits 1
when any result differs.

The library takes every argument as a double: a selector given as a text
("0.5") or a boolean is the number Excel converts it to before the call.
"""
import os
import struct
import subprocess
import sys

from voltaryx_tools.catalogue import registrations
from voltaryx_tools.targets import random_formulas

ERROR_CODES = {"#NULL!": 0, "#DIV/0!": 7, "#VALUE!": 15, "#REF!": 23, "#NAME?": 29, "#NUM!": 36, "#N/A": 42}
ERROR_TEXTS = {code: text for text, code in ERROR_CODES.items()}
# The library's one NaN for a cell of a column that is #NUM!.
QUIET_NAN_BITS = 0x7FF8000000000000


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def argument_value(text):
    """A random formula's argument as a Python value: a float, or a bool
    for TRUE and FALSE. A quoted text is the number it reads as, which is
    what Excel converts it to (the formulas' texts are plain decimals)."""
    if text == "TRUE":
        return True
    if text == "FALSE":
        return False
    if text.startswith('"'):
        return float(text[1:-1])
    return float(text)


def parse(formula):
    """(name, [argument values]) of a random formula Name(a,b,...)."""
    name, arguments = registrations.call_arguments(formula)
    return name, [argument_value(a) for a in arguments]


def runner_line(name, arguments):
    return "%s %d %s" % (name, len(arguments), " ".join("%016x" % bits(float(a)) for a in arguments))


def same(cli, result):
    """Whether a line of `voltaryx --raw` is the library's result
    `result`: ("N", float), ("E", code), ("T", text) or ("C", [3 floats,
    NaN for #NUM!])."""
    kind, value = result
    if kind == "T":
        return cli == value
    if kind == "E":
        return cli == ERROR_TEXTS.get(value)
    if kind == "N":
        try:
            return bits(float(cli)) == bits(value)
        except ValueError:
            return False
    if kind == "C":
        if not (cli.startswith("{") and cli.endswith("}")):
            return False
        cells = cli[1:-1].split(";")
        if len(cells) != 3:
            return False
        for cell, x in zip(cells, value):
            if cell == "#NUM!":
                if bits(x) != QUIET_NAN_BITS:
                    return False
            elif not same(cell, ("N", x)):
                return False
        return True
    return False


def read_runner_line(line):
    """A line of run_calls.c as a result (see same())."""
    kind, _, rest = line.partition(" ")
    if kind == "N":
        return "N", struct.unpack("<d", struct.pack("<Q", int(rest, 16)))[0]
    if kind == "E":
        return "E", int(rest)
    if kind == "T":
        return "T", rest
    if kind == "C":
        return "C", [struct.unpack("<d", struct.pack("<Q", int(b, 16)))[0] for b in rest.split()]
    return "?", line


def runner_results(runner, formulas):
    calls = "".join(runner_line(*parse(f)) + "\n" for f in formulas)
    run = subprocess.run(runner, input=calls, capture_output=True, text=True, encoding="utf-8")
    lines = run.stdout.splitlines()
    if run.returncode != 0 or len(lines) != len(formulas):
        raise RuntimeError("the library's runner did not run the calls (exit %d): %s %s"
                           % (run.returncode, run.stderr.strip()[:300], [x for x in lines if x.startswith("?")][:3]))
    return [read_runner_line(line) for line in lines]


def differences(formulas, cli_lines, results):
    """[(formula, cli line, library result)] where they differ."""
    return [(f, c, r) for f, c, r in zip(formulas, cli_lines, results) if not same(c, r)]


def report(name, formulas, differ):
    by_function = {}
    for case in differ:
        by_function.setdefault(case[0].split("(", 1)[0], []).append(case)
    for function, cases in by_function.items():
        print("%s: %d of the formulas differ in the library %s" % (function, len(cases), name))
        for formula, cli, result in cases[:3]:
            print("    %s\n      command line %s\n      library      %r" % (formula, cli, result))
    if not differ:
        print("the library %s gives the command line's result on every one of %d formulas" % (name, len(formulas)))


def main():
    args = sys.argv[1:]
    emulator = []
    if "--" in args:
        emulator = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    cli, runner = args[0], args[1]
    count = int(args[2]) if len(args) > 2 else 200
    formulas = list(random_formulas.formulas(count))
    differ = differences(formulas, registrations.evaluate(cli, formulas, raw=True), runner_results(emulator + [runner], formulas))
    report(os.path.basename(runner), formulas, differ)
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
