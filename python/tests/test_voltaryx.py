"""The voltaryx package as a user imports it (installed into a venv, or
from the source tree with VOLTARYX_LIBRARY naming a built library): the
results of the command line `voltaryx --raw` to the bit on the random
formulas of every function, one call at a time and broadcast over numpy
arrays and pandas Series; Excel errors under each rule; broadcasting and
pandas; the signatures and help texts the add-in registers; calls without
numpy.

Environment: VOLTARYX_CLI, the command-line tool; the project's tools
folder (tools/, for the random formulas and their comparison) on
PYTHONPATH.
"""
import inspect
import math
import os
import re
import subprocess
import sys
import threading
import unittest
import warnings

import numpy as np
import pandas as pd

import voltaryx
from voltaryx_tools.catalogue import registrations
from voltaryx_tools.targets import library_calls, random_formulas

CLI = os.environ["VOLTARYX_CLI"]
COUNT = int(os.environ.get("VOLTARYX_FORMULAS", "200"))


def as_result(value):
    """A package result as library_calls.same() takes it."""
    if isinstance(value, str):
        return "T", value
    if isinstance(value, tuple):
        return "C", list(value)
    return "N", value


class SameBitsAsTheCommandLine(unittest.TestCase):
    """The random formulas of every entry, as calls of the package."""

    @classmethod
    def setUpClass(cls):
        cls.formulas = list(random_formulas.formulas(COUNT))
        cls.cli = registrations.evaluate(CLI, cls.formulas, raw=True)

    def test_one_call_at_a_time(self):
        differ = []
        for formula, shown in zip(self.formulas, self.cli):
            name, arguments = library_calls.parse(formula)
            try:
                result = as_result(getattr(voltaryx, name)(*arguments, errors="raise"))
            except voltaryx.ExcelError as e:
                result = ("E", e.code)
            if not library_calls.same(shown, result):
                differ.append((formula, shown, result))
        self.assertEqual(differ[:5], [])

    def test_broadcast_over_arrays_and_series(self):
        # The formulas of each entry as one call over arrays: the first
        # argument as a pandas Series, the others as numpy arrays.
        by_entry = {}
        for formula, shown in zip(self.formulas, self.cli):
            name, arguments = library_calls.parse(formula)
            by_entry.setdefault((name, len(arguments)), []).append((formula, arguments, shown))
        differ = []
        for (name, count), cases in by_entry.items():
            columns = [np.array([float(c[1][k]) for c in cases]) for k in range(count)]
            for arguments in (columns, [pd.Series(columns[0], index=np.arange(len(cases)) * 3)] + columns[1:]):
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore", voltaryx.ExcelErrorWarning)
                    results = getattr(voltaryx, name)(*arguments)
                if isinstance(results, pd.DataFrame):
                    results = results.to_numpy()
                elif isinstance(results, pd.Series):
                    results = results.to_numpy()
                for (formula, _, shown), value in zip(cases, results):
                    if isinstance(value, np.ndarray):
                        value = tuple(value.tolist())
                    elif isinstance(value, float) and math.isnan(value):
                        # An error value is NaN: which one, the single
                        # calls show.
                        if not shown.startswith("#"):
                            differ.append((formula, shown, value))
                        continue
                    if not library_calls.same(shown, as_result(value)):
                        differ.append((formula, shown, value))
        self.assertEqual(differ[:5], [])


class ErrorValues(unittest.TestCase):
    def test_each_rule(self):
        # GetCin(220, 50, 10, 400, 1) is #NUM!; CmilsToApermm2(0) #NUM! (an
        # infinity); LClpft(150, 0, 50, 0) #VALUE!.
        cases = [
            (voltaryx.GetCin, (220, 50, 10, 400, 1), 36),
            (voltaryx.CmilsToApermm2, (0,), 36),
            (voltaryx.LClpft, (150, 0, 50, 0), 15),
            (voltaryx.GetCin, (220, 50, 10, 250, -0.5), 36),
            (voltaryx.ResistorParallel, (100, 0), 15),
        ]
        for function, arguments, code in cases:
            with self.subTest(function=function.__name__):
                with warnings.catch_warnings(record=True) as seen:
                    warnings.simplefilter("always")
                    self.assertTrue(math.isnan(function(*arguments)))
                self.assertEqual([w.category for w in seen], [voltaryx.ExcelErrorWarning])
                self.assertIn(voltaryx._calls.ERROR_TEXTS[code], str(seen[0].message))
                self.assertEqual(seen[0].filename, __file__)
                with self.assertRaises(voltaryx.ExcelError) as raised:
                    function(*arguments, errors="raise")
                self.assertEqual((raised.exception.code, raised.exception.index), (code, None))
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    self.assertTrue(math.isnan(function(*arguments, errors="ignore")))

    def test_arrays_warn_once_with_the_counts_and_raise_at_the_first(self):
        vmin = np.array([[250, 400, 400], [250, 250, 1000]])
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("always")
            result = voltaryx.GetCin(220, 50, 10, vmin, 1)
        self.assertEqual(np.isnan(result).tolist(), [[False, True, True], [False, False, True]])
        self.assertEqual(len(seen), 1)
        self.assertIn("3 of 6 results", str(seen[0].message))
        self.assertEqual(seen[0].filename, __file__)
        with self.assertRaises(voltaryx.ExcelError) as raised:
            voltaryx.GetCin(220, 50, 10, vmin, 1, errors="raise")
        self.assertEqual((raised.exception.code, raised.exception.index), (36, (0, 1)))

    def test_a_three_value_result_with_cells_that_are_not_finite(self):
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("always")
            cells = voltaryx.RCTTS(1e308, 1e308, 1e308)
        self.assertTrue(all(math.isnan(x) for x in cells))
        self.assertEqual(len(seen), 3)
        big = pd.Series([10.0, 1e308, 20])
        frame = voltaryx.RCTTS(big, big * 2, big * 3, errors="ignore")
        self.assertEqual(frame.isna().to_numpy().tolist(),
                         [[False, False, False], [True, True, True], [False, False, False]])
        with self.assertRaises(voltaryx.ExcelError) as raised:
            voltaryx.RCTTS(np.array([10.0, 0, 0]), np.array([20.0, 0, 0]), np.array([30.0, 0, 0]), errors="raise")
        self.assertEqual((raised.exception.code, raised.exception.index), (15, (1,)))

    def test_an_unknown_rule_is_refused(self):
        for rule in ("Warn", None, "coerce"):
            with self.assertRaises(ValueError):
                voltaryx.CR(1, 1, errors=rule)


class Broadcasting(unittest.TestCase):
    def test_shapes_combine_as_in_numpy_and_each_element_is_the_single_call(self):
        c = np.array([[0.1], [1.0]])
        f = np.array([50.0, 60.0, 1000.0])
        result = voltaryx.CR(c, f)
        self.assertEqual(result.shape, (2, 3))
        for i in range(2):
            for j in range(3):
                self.assertEqual(result[i, j], voltaryx.CR(float(c[i, 0]), float(f[j])))
        self.assertEqual(voltaryx.RCTTS(np.array([10, 20]), 20, 30).shape, (2, 3))

    def test_scalars_lists_booleans_and_empty_arrays(self):
        self.assertEqual(voltaryx.CR(np.float32(1), np.int64(1)), voltaryx.CR(1, 1))
        self.assertIsInstance(voltaryx.CR(np.int64(1), 1), float)
        self.assertEqual(voltaryx.CR([1, 2], 1).tolist(), [voltaryx.CR(1, 1), voltaryx.CR(2, 1)])
        self.assertEqual(voltaryx.GetCin(220, 50, 10, 250, True), voltaryx.GetCin(220, 50, 10, 250, 1))
        self.assertEqual(voltaryx.GetCin(220, 50, 10, 250, np.array([True, False])).tolist(),
                         [voltaryx.GetCin(220, 50, 10, 250, 1), voltaryx.GetCin(220, 50, 10, 250, 0)])
        self.assertEqual(voltaryx.CR(np.array([]), 1).shape, (0,))
        self.assertEqual(voltaryx.ResistorParallel(np.zeros((0, 2))).shape, (0, 2))

    def test_selectors_are_rounded_as_the_add_in_rounds_them(self):
        full, half = voltaryx.GetCin(220, 50, 10, 250, 1), voltaryx.GetCin(220, 50, 10, 250, 0)
        selectors = np.array([0.49999999999999994, 0.5, 1.4999999999999998, -0.49999999999999994])
        self.assertEqual(voltaryx.GetCin(220, 50, 10, 250, selectors).tolist(), [half, full, full, half])
        self.assertEqual([voltaryx.GetCin(220, 50, 10, 250, s) for s in selectors.tolist()], [half, full, full, half])

    def test_texts_and_numbers_in_one_result_and_across_batches(self):
        # Ltyp_buck_lnkpower answers advice texts for some inputs.
        io = np.linspace(0.01, 0.2, 7)
        mixed = voltaryx.Ltyp_buck_lnkpower(300, 12, io, 0.25, 0, 7, 60)
        self.assertEqual(mixed.dtype, object)
        self.assertEqual(mixed.tolist(), [voltaryx.Ltyp_buck_lnkpower(300, 12, x, 0.25, 0, 7, 60) for x in io.tolist()])
        self.assertEqual({type(x) for x in mixed}, {float, str})
        # More calls than one batch of the library holds.
        n = voltaryx._calls.CHUNK + 5
        vin = 85 + np.arange(n) % 180
        texts = voltaryx.GetVminIc(vin, 50, 10, 4.7, 1)
        for i in (0, n // 2, voltaryx._calls.CHUNK - 1, voltaryx._calls.CHUNK, n - 1):
            self.assertEqual(texts[i], voltaryx.GetVminIc(float(vin[i]), 50, 10, 4.7, 1), i)

    def test_texts_of_a_batch_are_decoded_whatever_follows_them(self):
        # Rows as the library leaves them: the length, the UTF-16 units,
        # then whatever the buffer held before.
        cases = ["Vmin=248.9V Icrms=0.079A", "若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%!", "", "a😀b"]
        rows = np.full((len(cases), 50), ord("A"), np.uint16)
        for row, text in zip(rows, cases):
            units = np.frombuffer(text.encode("utf-16-le"), np.uint16)
            row[0] = len(units)
            row[1:1 + len(units)] = units
        self.assertEqual(voltaryx._calls._decode_texts(np, rows), cases)

    def test_arguments_that_are_no_numbers_are_refused(self):
        for arguments in ((1, "1"), (np.array(["1"]), 1), (1, 1j), (pd.Series(["a"]), 1),
                          (np.array(["2020-01-01"], dtype="datetime64[D]"), 1)):
            with self.subTest(arguments=arguments):
                with self.assertRaises(TypeError):
                    voltaryx.CR(*arguments)
        with self.assertRaises(TypeError):
            voltaryx.CR(1, 2, 3)
        with self.assertRaises(TypeError):
            voltaryx.ResistorParallel(*range(1, 31))
        self.assertEqual(voltaryx.ResistorParallel(*range(1, 30)), voltaryx.ResistorParallel(*np.arange(1, 30)))

    def test_calls_from_many_threads(self):
        c = np.linspace(0.001, 1000, 20000)
        expected = voltaryx.CR(c, 50)
        texts = voltaryx.GetVminIc(85 + np.arange(2000) % 180, 50, 10, 4.7, 1)
        wrong = []

        def work(t):
            for _ in range(20):
                if t % 2:
                    wrong.append(not np.array_equal(voltaryx.CR(c, 50), expected))
                else:
                    wrong.append(list(voltaryx.GetVminIc(85 + np.arange(2000) % 180, 50, 10, 4.7, 1)) != list(texts))
                    wrong.append(voltaryx.CR(1, 1) != 159.15494309189498)

        threads = [threading.Thread(target=work, args=(t,)) for t in range(6)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertFalse(any(wrong))


class Pandas(unittest.TestCase):
    def test_series_in_series_out_and_frames_for_three_values(self):
        index = pd.Index(["a", "b", "c"], name="case")
        r12 = pd.Series([10.0, 20.0, 30.0], index=index)
        out = voltaryx.CR(r12, 50)
        self.assertIsInstance(out, pd.Series)
        self.assertEqual((out.name, list(out.index)), ("CR", ["a", "b", "c"]))
        frame = voltaryx.RCTTS(r12, 20, 30)
        self.assertEqual(list(frame.columns), ["R1", "R2", "R3"])
        self.assertEqual(list(frame.index), ["a", "b", "c"])
        self.assertEqual(tuple(frame.loc["a"]), tuple(voltaryx.RCTTS(10, 20, 30)))
        self.assertEqual(list(voltaryx.RCSTT(r12, 10, 20).columns), ["R12", "R23", "R31"])
        self.assertEqual(voltaryx.RCTTS(10, 20, 30)._fields, ("R1", "R2", "R3"))

    def test_missing_values_and_indexes(self):
        # A missing value (NaN, pandas NA) is a NaN argument.
        nullable = pd.Series([1.0, None, 3.0], dtype="Float64")
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", voltaryx.ExcelErrorWarning)
            out = voltaryx.CR(nullable, 50)
        self.assertEqual(out.isna().tolist(), [False, True, False])
        with self.assertRaises(ValueError):
            voltaryx.CR(pd.Series([1.0, 2.0]), pd.Series([1.0, 2.0], index=[5, 6]))


class Catalogue(unittest.TestCase):
    def test_signatures_and_help_are_the_registered_ones(self):
        # `voltaryx --help NAME`: "NAME(a,b,...)", the function help, then
        # "  a: help" per argument.
        for name in voltaryx.FUNCTIONS:
            with self.subTest(name=name):
                shown = subprocess.run([CLI, "--help", name], capture_output=True, text=True,
                                       encoding="utf-8", check=True).stdout.splitlines()
                function = getattr(voltaryx, name)
                parameters = list(inspect.signature(function).parameters.values())
                self.assertEqual(parameters[-1].name, "errors")
                doc = inspect.getdoc(function)
                self.assertEqual(doc.splitlines()[0], shown[1])
                helps = [line.strip() for line in shown[2:] if line.startswith("  ")]
                if shown[0].endswith(",...)"):
                    self.assertEqual(parameters[0].kind, inspect.Parameter.VAR_POSITIONAL)
                    self.assertIn(helps[0].split(": ", 1)[1], doc)
                    continue
                names = shown[0][len(name) + 1:-1].split(",")
                self.assertEqual([p.name for p in parameters[:-1]], names)
                for line in helps:
                    self.assertIn(line, doc)
        listed = subprocess.run([CLI, "--list"], capture_output=True, text=True, encoding="utf-8",
                                check=True).stdout.splitlines()
        self.assertEqual(sorted(voltaryx.FUNCTIONS), sorted(line.split("\t")[1].split("(")[0] for line in listed
                                                            if line.startswith("function\t")))

    def test_argument_names_that_are_no_python_names_still_make_parameters(self):
        # Excel takes any text as an argument name; these are made Python
        # names rather than failing the import.
        cases = [(["Vin(V)", "1st", "class", "errors", "Rθcs"], ["Vin_V_", "_1st", "class_", "errors_", "Rθcs"]),
                 (["a", "a", "a"], ["a", "a2", "a3"]), (["温度 ℃"], ["温度__"])]
        for names, expected in cases:
            self.assertEqual(voltaryx._functions._python_names(names), expected)
            for made in expected:
                self.assertTrue(made.isidentifier())

    def test_the_version_is_the_add_ins(self):
        version = subprocess.run([CLI, "--version"], capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(voltaryx.__version__, version)


class Guide(unittest.TestCase):
    def test_the_guides_examples_give_what_they_say(self):
        # Lines "voltaryx.F(...)   # result" of the package's guide.
        guide = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
        with open(guide, encoding="utf-8") as f:
            examples = re.findall(r"^(voltaryx\.\w+\([^)]*\))\s+# (.+)$", f.read(), re.M)
        self.assertTrue(examples)
        for call, shown in examples:
            with self.subTest(call=call):
                value = eval(call, {"voltaryx": voltaryx})
                self.assertEqual(repr(value), shown)


class WithoutNumpy(unittest.TestCase):
    def test_scalar_calls_need_no_numpy(self):
        # numpy cannot be imported in this child: plain numbers still work,
        # and an array call says what it needs.
        script = ("import sys; sys.modules['numpy'] = None\n"
                  "import voltaryx\n"
                  "print(repr(voltaryx.GetCin(220, 50, 10, 250, 1)), voltaryx.GetVminIc(220, 50, 10, 4.7, 1),\n"
                  "      voltaryx.RCTTS(10, 20, 30))\n"
                  "try:\n    voltaryx.CR([1, 2], 1)\nexcept ImportError:\n    print('no numpy')\n")
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, encoding="utf-8")
        self.assertEqual(run.stdout.splitlines(),
                         ["4.784569986912506 Vmin=248.9V Icrms=0.079A RCTTS(R1=5.0, R2=3.3333333333333335, R3=10.0)",
                          "no numpy"], run.stderr)


if __name__ == "__main__":
    unittest.main()
