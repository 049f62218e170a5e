"""The package's functions, one per function of the library, made from
the texts the add-in registers with Excel (the library holds them): the
name, the argument names, the Chinese help of the function and of each
argument, the type letters (B number, H selector, U value) and the help
topic."""
import keyword
import re

from . import _calls
from . import _library

# "...（结果依次R1、R2、R3，数组公式）": the function's help names the cells of
# a three-value result in order.
_COLUMN_NAMES = re.compile(r"结果依次([A-Za-z0-9_]+(?:、[A-Za-z0-9_]+)+)")

_ERRORS_HELP = """errors: 结果为 Excel 错误值时的处理 / what an Excel error value does:
    "warn" (默认 default): 该结果为 NaN，并发出 ExcelErrorWarning / NaN and a warning;
    "raise": 引发 ExcelError（code 为错误代码）/ raises ExcelError with its code;
    "ignore": 该结果为 NaN / NaN, silently."""

_BROADCAST_HELP = """参数可为数字、numpy 数组或 pandas Series，按 numpy 规则广播；
Series 输入得到 Series 输出。
Arguments are numbers, numpy arrays or pandas Series, broadcast as numpy
does; a Series in gives a Series out."""


def _python_names(names):
    """The argument names as Python parameters: a name that is no Python
    identifier (Excel takes any text) has its other characters replaced by
    "_", a keyword gets a "_" after it, and a name met before a number."""
    made = []
    for name in names:
        python = re.sub(r"\W", "_", name)
        if not python.isidentifier():
            python = "_" + python
        if keyword.iskeyword(python) or python == "errors":
            python += "_"
        base, n = python, 2
        while python in made:
            python, n = "%s%d" % (base, n), n + 1
        made.append(python)
    return made


class Entry:
    """One function's registered texts."""

    def __init__(self, library, row):
        def text(column):
            return _library.text(library, row, column)

        self.row = row
        self.name = text(_library.TEXT_PROCEDURE)
        type_text = text(_library.TEXT_TYPE)
        self.result_letter = type_text[0]
        self.letters = type_text[1:].rstrip("$")
        names = text(_library.TEXT_ARGUMENTS).split(",")
        # "电阻1,电阻2,...": any number of arguments, with one help.
        self.variadic = names[-1] == "..."
        helps = _library.TEXT_COLUMNS - _library.TEXT_ARGUMENT_HELP
        if self.variadic:
            self.names = [re.sub(r"[0-9]+$", "", names[0])]
            self.helps = [text(_library.TEXT_ARGUMENT_HELP)]
        else:
            self.names = names
            self.helps = [text(_library.TEXT_ARGUMENT_HELP + k) if k < helps else "" for k in range(len(names))]
        self.names = _python_names(self.names)
        self.help = text(_library.TEXT_FUNCTION_HELP)
        self.topic = text(_library.TEXT_HELP_TOPIC)
        found = _COLUMN_NAMES.search(self.help)
        self.column_names = tuple(found.group(1).split("、")) if found else None

    def signature_text(self):
        if self.variadic:
            return "*%s, errors='warn'" % self.names[0]
        return ", ".join(self.names) + ", *, errors='warn'"

    def docstring(self):
        lines = [self.help, ""]
        for name, letter, help in zip(self.names, self.letters, self.helps):
            note = ""
            if letter == "H":
                note = "（选择值：四舍五入取整，超出 0..65535 为 #NUM! / a selector, rounded half away from zero)"
            if self.variadic:
                name = "*" + name
                note = "（1 到 29 个 / 1 to 29 of them）"
            lines.append("%s: %s%s" % (name, help, note))
        lines.append(_ERRORS_HELP)
        lines += ["", _BROADCAST_HELP, ""]
        if self.column_names:
            lines.append("返回 / Returns: (%s)；Series 输入时为 DataFrame / a DataFrame for Series."
                         % ", ".join(self.column_names))
        lines.append("帮助主题 / help topic %s (Voltaryx帮助.chm)." % self.topic)
        return "\n".join(lines)


def make(library, entry):
    """The Python function of `entry`, with a real signature."""
    function = _calls.Function(library, entry.name, entry.row, len(entry.letters), entry.result_letter == "B",
                               entry.column_names)
    if entry.variadic:
        arguments = entry.names[0]
    else:
        arguments = "(%s,)" % ", ".join(entry.names)
    source = "def %s(%s):\n    return _call(_function, %s, errors)\n" % (entry.name, entry.signature_text(), arguments)
    scope = {"_call": _calls.call, "_function": function}
    exec(source, scope)
    made = scope[entry.name]
    made.__doc__ = entry.docstring()
    made.__module__ = "voltaryx"
    made.__qualname__ = entry.name
    return made
