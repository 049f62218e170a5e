# The Voltaryx worksheet functions in LibreOffice Calc: a Python-UNO add-in
# over the C library (libvoltaryx.so, voltaryx.dll) that ships inside the
# extension, called through ctypes so that it runs with whichever Python
# LibreOffice brings. Every function of the library's table is a method of
# the add-in's interface (org.voltaryx.calc.XVoltaryx, compiled from the
# IDL the packaging writes); the methods themselves are made here from the
# table, so the library is the one list of functions and their arguments.
#
# Every argument is declared `any` and every result an array of any
# values (Calc takes an array only from a method declared to give one; a
# single result is an array of one cell). Calc then passes a number, a text, an
# empty value for an omitted argument or an empty cell, or a range as rows
# of cells. What the add-in makes of them is Excel's conversion:
#   - an omitted argument and an empty cell are 0 (ResistorParallel skips
#     them), a text that reads as a decimal number is that number and any
#     other text is #VALUE!;
#   - a range or array in a number argument is computed cell by cell, the
#     result an array of the same shape (an argument of one row or column
#     is repeated along the other direction, a place outside a smaller
#     argument is #N/A), as Excel's array formulas do;
#   - ResistorParallel walks its ranges row by row.
# Excel's error values are given back as Calc's own errors (a NaN that
# carries Calc's error code, which Calc shows as that error).
#
# The extension also rewrites, when a document is opened, the formulas of
# Excel workbooks that name the add-in's functions with Excel's "_xll."
# prefix (see FormulaFixup).
import ctypes
import math
import os
import re
import struct
import sys
import threading

import uno
import unohelper
from com.sun.star.lang import XServiceInfo, XServiceName
from com.sun.star.task import XJob
from org.voltaryx.calc import XVoltaryx

IMPLEMENTATION = "org.voltaryx.calc.Functions"
FIXUP_IMPLEMENTATION = "org.voltaryx.calc.FormulaFixup"
ADDIN_SERVICE = "com.sun.star.sheet.AddIn"
JOB_SERVICE = "com.sun.star.task.Job"

# The library's result kinds and error codes (voltaryx.h).
NUMBER, TEXT, ERROR, COLUMN = 0, 1, 2, 3
TEXT_UNITS = 50
TEXT_PROCEDURE, TEXT_TYPE = 0, 1
EXCEL_VALUE, EXCEL_NA = 15, 42
# Excel's error codes as Calc's: #NULL!, #DIV/0!, #VALUE!, #REF!, #NAME?,
# #NUM!, #N/A.
CALC_ERRORS = {0: 521, 7: 532, 15: 519, 23: 524, 29: 525, 36: 503, 42: 32767}


def calc_error(excel_code):
    """Calc's error value for an Excel error code: a quiet NaN whose low
    bits are Calc's code."""
    code = CALC_ERRORS.get(int(excel_code), 519)
    return struct.unpack("<d", struct.pack("<Q", 0x7FF8000000000000 | code))[0]


def library_path(folder):
    """The library for the running system, from the extension's lib/."""
    bits = struct.calcsize("P") * 8
    if sys.platform.startswith("win"):
        return os.path.join(folder, "lib", "windows_x86_64" if bits == 64 else "windows_x86", "voltaryx.dll")
    if sys.platform.startswith("linux") and bits == 64 and os.uname().machine == "x86_64":
        return os.path.join(folder, "lib", "linux_x86_64", "libvoltaryx.so")
    raise RuntimeError("Voltaryx has no library for %s (%d-bit)" % (sys.platform, bits))


class Library:
    """The C library and its table of functions: for each name, its row and
    its argument letters (B number, H selector, U value)."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        lib.voltaryx_function_count.restype = ctypes.c_int
        lib.voltaryx_function_text.restype = ctypes.POINTER(ctypes.c_uint16)
        lib.voltaryx_function_text.argtypes = [ctypes.c_int, ctypes.c_int]
        lib.voltaryx_call_many.restype = ctypes.c_int
        lib.voltaryx_call_many.argtypes = [
            ctypes.c_int, ctypes.c_size_t, ctypes.c_int, ctypes.POINTER(ctypes.POINTER(ctypes.c_double)),
            ctypes.POINTER(ctypes.c_ssize_t), ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double),
            ctypes.POINTER(ctypes.c_uint16)]
        self.lib = lib
        self.functions = {}
        for row in range(lib.voltaryx_function_count()):
            name = self.text(row, TEXT_PROCEDURE)
            letters = self.text(row, TEXT_TYPE)[1:].rstrip("$!#")
            self.functions[name] = (row, letters)

    def text(self, row, column):
        units = self.lib.voltaryx_function_text(row, column)
        n = 0
        while units[n] != 0:
            n += 1
        return bytes(ctypes.cast(units, ctypes.POINTER(ctypes.c_uint8 * (2 * n))).contents).decode("utf-16-le")

    def call(self, row, columns, count):
        """Calls a function `count` times; columns[k] holds argument k of
        every call (one value: the same for all). Gives one result per
        call: a float, a text, an Excel error code as ("error", code) or a
        column of three floats."""
        n = len(columns)
        pointers = (ctypes.POINTER(ctypes.c_double) * max(n, 1))()
        strides = (ctypes.c_ssize_t * max(n, 1))()
        keep = []
        for k, column in enumerate(columns):
            array = (ctypes.c_double * len(column))(*column)
            keep.append(array)
            pointers[k] = ctypes.cast(array, ctypes.POINTER(ctypes.c_double))
            strides[k] = 1 if len(column) > 1 else 0
        kinds = (ctypes.c_int32 * count)()
        values = (ctypes.c_double * (3 * count))()
        texts = (ctypes.c_uint16 * (TEXT_UNITS * count))()
        if self.lib.voltaryx_call_many(row, count, n, pointers, strides, kinds, values, texts) != 0:
            raise RuntimeError("the library refused the call")
        results = []
        for i in range(count):
            kind = kinds[i]
            if kind == NUMBER:
                results.append(values[3 * i])
            elif kind == TEXT:
                length = texts[TEXT_UNITS * i]
                units = texts[TEXT_UNITS * i + 1:TEXT_UNITS * i + 1 + length]
                results.append(struct.pack("<%dH" % length, *units).decode("utf-16-le"))
            elif kind == COLUMN:
                results.append(tuple(values[3 * i + j] for j in range(3)))
            else:
                results.append(("error", values[3 * i]))
        return results


_library = None
_library_lock = threading.Lock()


def library():
    global _library
    with _library_lock:
        if _library is None:
            _library = Library(library_path(os.path.dirname(os.path.abspath(__file__))))
        return _library


class ArgumentError(Exception):
    def __init__(self, code):
        self.code = code


# A text Excel reads as a number: a plain decimal with an optional exponent.
DECIMAL = re.compile(r"\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*\Z")


def is_empty(value):
    """An omitted argument or an empty cell: Calc passes a cell that holds
    nothing as an empty text."""
    return value is None or value == ""


def number(value):
    """One cell or argument as the double Excel passes for it."""
    if is_empty(value):
        return 0.0
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        if DECIMAL.match(value):
            return float(value)
        raise ArgumentError(EXCEL_VALUE)
    raise ArgumentError(EXCEL_VALUE)


def is_array(value):
    return isinstance(value, tuple) and len(value) > 0 and isinstance(value[0], tuple)


def to_calc(result):
    if isinstance(result, tuple) and result and result[0] == "error":
        return calc_error(result[1])
    if isinstance(result, float) and not math.isfinite(result):
        return calc_error(36)
    return result


def one_cell(result):
    """A single result as the array of one cell that every method gives."""
    return ((to_calc(result),),)


def call_scalar(lib, name, arguments):
    """A function over arguments of which some may be ranges: one call per
    cell of the broadcast shape, all in one call of the library."""
    row, letters = lib.functions[name]
    arguments = list(arguments)[:len(letters)]
    arrays = [a for a in arguments if is_array(a)]
    if not arrays:
        try:
            columns = [[number(a)] for a in arguments]
        except ArgumentError as e:
            return one_cell(("error", e.code))
        result = lib.call(row, columns, 1)[0]
        if isinstance(result, tuple) and result and result[0] != "error":
            return tuple((to_calc(x),) for x in result)
        return one_cell(result)
    rows = max(len(a) for a in arrays)
    cols = max(len(a[0]) for a in arrays)
    count = rows * cols
    columns = []
    invalid = [None] * count  # an error that replaces the call at a place
    for a in arguments:
        if not is_array(a):
            try:
                columns.append([number(a)])
            except ArgumentError as e:
                return one_cell(("error", e.code))
            continue
        column = [0.0] * count
        r_n, c_n = len(a), len(a[0])
        for i in range(rows):
            for j in range(cols):
                place = i * cols + j
                r = 0 if r_n == 1 else i
                c = 0 if c_n == 1 else j
                if r >= r_n or c >= c_n:
                    invalid[place] = invalid[place] or EXCEL_NA
                    continue
                try:
                    column[place] = number(a[r][c])
                except ArgumentError as e:
                    invalid[place] = invalid[place] or e.code
        columns.append(column)
    results = lib.call(row, columns, count)
    out = []
    for i in range(rows):
        line = []
        for j in range(cols):
            place = i * cols + j
            result = results[place]
            if invalid[place]:
                line.append(calc_error(invalid[place]))
            elif isinstance(result, tuple) and result[0] != "error":
                # A column of three has no place in one cell of an array.
                line.append(calc_error(EXCEL_VALUE))
            else:
                line.append(to_calc(result))
        out.append(tuple(line))
    return tuple(out)


def call_records(lib, name, records):
    """ResistorParallel: every number of every argument in order, ranges
    walked row by row, empty places skipped, as Excel walks them. A text is
    #VALUE!. The library takes at most 29 numbers in one call."""
    row, letters = lib.functions[name]
    values = []
    for record in records:
        cells = [c for line in record for c in line] if is_array(record) else [record]
        for cell in cells:
            if is_empty(cell):
                continue
            if not isinstance(cell, (int, float)):
                # A text is no resistance: #VALUE!, whatever else is met.
                return one_cell(("error", EXCEL_VALUE))
            values.append(float(cell))
    if len(values) > len(letters):
        # One call of the library takes one number per argument.
        return one_cell(("error", EXCEL_VALUE))
    return one_cell(lib.call(row, [[v] for v in values], 1)[0])


def make_method(name, letters):
    if set(letters) == {"U"}:
        def method(self, records):
            return call_records(library(), name, records)
    else:
        def method(self, *arguments):
            return call_scalar(library(), name, arguments)
    method.__name__ = name
    return method


class Component(unohelper.Base, XServiceInfo):
    """What LibreOffice asks of each of the extension's components: its
    implementation name and the services it supports."""

    implementation = None
    services = ()

    def __init__(self, context):
        self.context = context

    def getImplementationName(self):
        return self.implementation

    def supportsService(self, name):
        return name in self.services

    def getSupportedServiceNames(self):
        return self.services


class Functions(Component, XVoltaryx, XServiceName):
    implementation = IMPLEMENTATION
    services = (ADDIN_SERVICE, IMPLEMENTATION)

    def getServiceName(self):
        return IMPLEMENTATION


def _add_methods():
    for name, (_, letters) in library().functions.items():
        setattr(Functions, name, make_method(name, letters))


_add_methods()


# Excel stores a call of an add-in's function as _xll.Name(...); Calc reads
# it as an unknown name. The add-in's functions are called by their own
# names here, so the prefix is dropped.
XLL_CALL = re.compile(r"_xll\.([A-Za-z_][A-Za-z0-9_]*)\s*\(")


def fixed_formula(formula, names):
    """The formula with every _xll. call of a known function renamed; the
    same text when there is none."""
    upper = {n.upper(): n for n in names}

    def rename(match):
        name = upper.get(match.group(1).upper())
        return (name + "(") if name else match.group(0)
    return XLL_CALL.sub(rename, formula)


def fix_document(document, names):
    """Rewrites the _xll. formulas of every sheet of a spreadsheet; gives
    how many cells were changed. Array formulas keep their range."""
    from com.sun.star.sheet.CellFlags import FORMULA
    changed = 0
    sheets = document.getSheets()
    for s in range(sheets.getCount()):
        sheet = sheets.getByIndex(s)
        ranges = sheet.queryContentCells(FORMULA)
        cells = ranges.getCells().createEnumeration()
        seen_arrays = set()
        while cells.hasMoreElements():
            cell = cells.nextElement()
            if "_xll." not in cell.getFormula().lower():
                continue
            array = _array_range(sheet, cell)
            if array is None:
                fixed = fixed_formula(cell.getFormula(), names)
                cell.setFormula(fixed)
                changed += 1
                continue
            address = array.getRangeAddress()
            key = (address.StartColumn, address.StartRow, address.EndColumn, address.EndRow)
            if key not in seen_arrays:
                seen_arrays.add(key)
                # The formula of an array's cell reads {=...}.
                formula = array.getCellByPosition(0, 0).getFormula()
                if formula.startswith("{") and formula.endswith("}"):
                    formula = formula[1:-1]
                array.setArrayFormula(fixed_formula(formula, names))
                changed += 1
    return changed


def _array_range(sheet, cell):
    """The range of the array formula a cell belongs to, or None."""
    cursor = sheet.createCursorByRange(cell)
    try:
        cursor.collapseToCurrentArray()
    except Exception:
        # Not part of an array formula.
        return None
    return cursor if cursor.getArrayFormula() else None


class FormulaFixup(Component, XJob):
    """Runs when a document is opened (the job of Jobs.xcu): a spreadsheet
    whose formulas call _xll.Name(...) gets them rewritten, so that an
    Excel workbook that used the add-in computes."""

    implementation = FIXUP_IMPLEMENTATION
    services = (FIXUP_IMPLEMENTATION, JOB_SERVICE)

    def execute(self, arguments):
        document = None
        for argument in arguments:
            if argument.Name == "Environment":
                for item in argument.Value:
                    if item.Name == "Model":
                        document = item.Value
        if document is not None and document.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
            modified = document.isModified()
            if fix_document(document, list(library().functions)) and not modified:
                # The fix-up is how the workbook reads here, not an edit.
                document.setModified(False)
        return None


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(Functions, IMPLEMENTATION, (ADDIN_SERVICE,))
g_ImplementationHelper.addImplementation(FormulaFixup, FIXUP_IMPLEMENTATION, FormulaFixup.services)
