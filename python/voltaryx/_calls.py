"""Calls of the library's functions: one call for plain Python numbers
(numpy is not needed), and for arrays and pandas Series one batch through
the library's batch entry, broadcast like a numpy ufunc."""
import ctypes
import math
import threading
import warnings

from . import _library

ERROR_TEXTS = {0: "#NULL!", 7: "#DIV/0!", 15: "#VALUE!", 23: "#REF!", 29: "#NAME?", 36: "#NUM!", 42: "#N/A"}
NUM = 36
ERROR_RULES = ("warn", "raise", "ignore")
# Calls per batch of the library: bounds the text buffer of a large call.
CHUNK = 1 << 16


class ExcelError(ValueError):
    """An Excel error value (#VALUE!, #NUM!, ...) as a function's result.

    code: Excel's error code (15 #VALUE!, 36 #NUM!, ...); text: the error
    as a cell shows it; function: the function's name; index: where in the
    broadcast result it is (None for a call with plain numbers)."""

    def __init__(self, function, code, index=None):
        self.function = function
        self.code = code
        self.text = ERROR_TEXTS.get(code, "#%d" % code)
        self.index = index
        where = "" if index is None else " at %s" % (index,)
        super().__init__("%s gives %s%s" % (function, self.text, where))


class ExcelErrorWarning(UserWarning):
    """Some results of a call are Excel error values, given as NaN."""


class Function:
    """What a call needs of a function: its row in the library, the number
    of its parameters, whether its results are numbers only, and the names
    of a three-value result."""

    def __init__(self, library, name, row, parameters, numbers_only, column_names):
        self.library = library
        self.name = name
        self.row = row
        self.parameters = parameters
        self.numbers_only = numbers_only
        self.column_names = column_names
        self.column_type = None
        if column_names:
            import collections
            self.column_type = collections.namedtuple(name, column_names)


class _Buffers:
    """One thread's buffers for single calls: every argument a double of
    its own, given with stride 0."""

    def __init__(self):
        self.arguments = (ctypes.c_double * _library.MAX_ARGUMENTS)()
        base = ctypes.addressof(self.arguments)
        size = ctypes.sizeof(ctypes.c_double)
        self.pointers = (ctypes.c_void_p * _library.MAX_ARGUMENTS)(
            *[base + size * k for k in range(_library.MAX_ARGUMENTS)])
        self.strides = (ctypes.c_ssize_t * _library.MAX_ARGUMENTS)()
        self.kind = ctypes.c_int32()
        self.values = (ctypes.c_double * 3)()
        self.text = (ctypes.c_uint16 * _library.TEXT_UNITS)()


_local = threading.local()


def _buffers():
    try:
        return _local.buffers
    except AttributeError:
        _local.buffers = _Buffers()
        return _local.buffers


def _check_rule(errors):
    if errors not in ERROR_RULES:
        raise ValueError("errors must be one of %s, not %r" % (", ".join(map(repr, ERROR_RULES)), errors))


def _counted_text(units):
    """The counted UTF-16 text in `units` (length first)."""
    return ctypes.string_at(ctypes.addressof(units) + 2, 2 * units[0]).decode("utf-16-le")


def _warn(function, counts, stacklevel, results=1):
    """Warns of `counts` ({code: how many}) Excel errors among `results`."""
    shown = ", ".join("%s %d" % (ERROR_TEXTS.get(code, "#%d" % code), n) for code, n in sorted(counts.items()))
    message = "%s: %d of %d results are Excel error values (%s), given as NaN" % (
        function.name, sum(counts.values()), results, shown)
    # stacklevel: the frames up to the caller of the worksheet function.
    warnings.warn(message, ExcelErrorWarning, stacklevel=stacklevel)


def _error(function, code, errors, index=None):
    if errors == "raise":
        raise ExcelError(function.name, code, index)
    if errors == "warn":
        # _warn, _error, _call_once, call, the function, its caller.
        _warn(function, {code: 1}, 6)
    return math.nan


def call(function, arguments, errors):
    """Calls `function` on `arguments` (plain numbers, or arrays, Series
    and numbers broadcast together)."""
    _check_rule(errors)
    if len(arguments) > function.parameters:
        raise TypeError("%s takes at most %d arguments (%d given)" % (function.name, function.parameters, len(arguments)))
    for a in arguments:
        if not isinstance(a, (int, float)):
            return _call_arrays(function, arguments, errors)
    return _call_once(function, arguments, errors)


def _call_once(function, arguments, errors):
    b = _buffers()
    for k, a in enumerate(arguments):
        b.arguments[k] = a
    answer = function.library.voltaryx_call_many(function.row, 1, len(arguments), b.pointers, b.strides,
                                                 ctypes.addressof(b.kind), b.values, b.text)
    if answer != 0:
        raise RuntimeError("the library refused the call of %s" % function.name)
    kind = b.kind.value
    if kind == _library.NUMBER:
        return b.values[0]
    if kind == _library.TEXT:
        return _counted_text(b.text)
    if kind == _library.COLUMN:
        cells = [b.values[j] for j in range(3)]
        for j, x in enumerate(cells):
            if math.isnan(x):
                cells[j] = _error(function, NUM, errors)
        return function.column_type(*cells)
    nan = _error(function, int(b.values[0]), errors)
    return function.column_type(nan, nan, nan) if function.column_type else nan


def _is_series(value):
    return type(value).__module__.split(".")[0] == "pandas" and type(value).__name__ == "Series"


def _as_array(np, function, position, value):
    """An argument as an array of doubles; booleans count 1 and 0, as in
    Excel. Texts, complex numbers and dates are refused."""
    if _is_series(value):
        if value.dtype.kind in "OUSmMc":
            value = value.to_numpy()
        else:
            return value.to_numpy(dtype=np.float64, na_value=np.nan)
    array = np.asarray(value)
    if array.dtype.kind in "biuf":
        return array.astype(np.float64, copy=False)
    if array.dtype.kind == "O":
        try:
            return array.astype(np.float64)
        except (TypeError, ValueError):
            pass
    raise TypeError("%s: argument %d holds %s values; the functions take numbers"
                    % (function.name, position + 1, array.dtype))


def _decode_texts(np, counted):
    """The texts of rows of counted UTF-16 (length first), decoded all at
    once as UCS-4 strings of numpy; a row with a surrogate pair is decoded
    as UTF-16 on its own. The functions' texts hold no NUL characters,
    which numpy's strings would drop at the end."""
    width = counted.shape[1] - 1
    lengths = counted[:, 0].astype(np.int64)
    units = counted[:, 1:].astype(np.uint32)
    units[np.arange(width)[None, :] >= lengths[:, None]] = 0
    texts = units.view("<U%d" % width).reshape(-1).tolist()
    for j in np.flatnonzero(((units >= 0xD800) & (units < 0xE000)).any(axis=1)).tolist():
        texts[j] = counted[j, 1:1 + lengths[j]].tobytes().decode("utf-16-le")
    return texts


def _call_arrays(function, arguments, errors):
    import numpy as np

    arrays = [_as_array(np, function, k, a) for k, a in enumerate(arguments)]
    shape = np.broadcast_shapes(*[a.shape for a in arrays]) if arrays else ()
    n = math.prod(shape)
    count = len(arrays)
    columns = []
    strides = (ctypes.c_ssize_t * max(count, 1))()
    for k, a in enumerate(arrays):
        if a.size == 1:
            columns.append(np.ascontiguousarray(a.reshape(1)))
        else:
            columns.append(np.ascontiguousarray(np.broadcast_to(a, shape)).reshape(-1))
            strides[k] = 1
    kinds = np.empty(n, np.int32)
    values = np.empty((n, 3), np.float64)
    text_indices = []
    texts = []
    chunk_texts = None if function.numbers_only else np.empty((min(n, CHUNK), _library.TEXT_UNITS), np.uint16)
    pointers = (ctypes.c_void_p * max(count, 1))()
    for start in range(0, n, CHUNK):
        size = min(CHUNK, n - start)
        for k, column in enumerate(columns):
            pointers[k] = column.ctypes.data + column.itemsize * start * strides[k]
        answer = function.library.voltaryx_call_many(
            function.row, size, count, pointers, strides, kinds.ctypes.data + kinds.itemsize * start,
            values.ctypes.data + values.itemsize * 3 * start,
            None if chunk_texts is None else chunk_texts.ctypes.data)
        if answer != 0:
            raise RuntimeError("the library refused the call of %s" % function.name)
        if chunk_texts is not None:
            found = np.flatnonzero(kinds[start:start + size] == _library.TEXT)
            if found.size:
                text_indices.extend((found + start).tolist())
                texts.extend(_decode_texts(np, chunk_texts[found]))

    failed = kinds == _library.ERROR
    codes = values[:, 0][failed].astype(np.int64)
    if function.column_names:
        result = values.copy()
        result[kinds != _library.COLUMN] = np.nan
        # A cell that is not finite (#NUM!) is a NaN of the library.
        cells = np.isnan(result) & ~failed[:, None]
        result = result.reshape(shape + (3,))
    else:
        cells = None
        if texts:
            result = np.empty(n, object)
            result[:] = values[:, 0].tolist()
            result[np.array(text_indices)] = texts
        else:
            result = values[:, 0].copy()
        result[failed] = np.nan
        result = result.reshape(shape)

    if errors != "ignore" and (codes.size or (cells is not None and cells.any())):
        if errors == "raise":
            first = int(np.flatnonzero(failed | (cells.any(axis=1) if cells is not None else False))[0])
            code = int(values[first, 0]) if failed[first] else NUM
            raise ExcelError(function.name, code, tuple(int(i) for i in np.unravel_index(first, shape)))
        counts = {}
        # Each of a three-value result's cells counts.
        per_result = 3 if function.column_names else 1
        for code, number in zip(*np.unique(codes, return_counts=True)):
            counts[int(code)] = per_result * int(number)
        if cells is not None and cells.any():
            counts[NUM] = counts.get(NUM, 0) + int(cells.sum())
        # _warn, _call_arrays, call, the function, its caller.
        _warn(function, counts, 5, result.size)
    return _wrap(function, arguments, result, shape)


def _wrap(function, arguments, result, shape):
    """The result in the caller's terms: a Series (or a DataFrame for a
    three-value result) when a Series was given, a plain value when every
    argument was a numpy scalar, else the array."""
    series = [a for a in arguments if _is_series(a)]
    if series and len(shape) == 1:
        import pandas

        index = series[0].index
        for other in series[1:]:
            if not other.index.equals(index):
                raise ValueError("%s: the Series given have different indexes" % function.name)
        if function.column_names:
            return pandas.DataFrame(result, index=index, columns=list(function.column_names))
        return pandas.Series(result, index=index, name=function.name)
    if shape == ():
        if function.column_type:
            return function.column_type(*result.tolist())
        return result.item() if result.dtype != object else result[()]
    return result
