"""The add-in as the help generators and checks see it: the `voltaryx` tool
run over formulas in batch mode, and what the add-in registers, as the
build's catalogue.json describes it."""

import json
import os
import re
import subprocess


def evaluate(voltaryx, formulas, raw=False):
    """Results of the formulas, one display text each, as the add-in gives
    them: what a cell shows, or with raw=True the exact doubles."""
    if not formulas:
        return []
    command = [voltaryx] + (["--raw"] if raw else []) + ["-"]
    run = subprocess.run(command, input="".join(f + "\n" for f in formulas),
                         capture_output=True, text=True, encoding="utf-8")
    lines = run.stdout.split("\n")[:-1]
    if run.returncode != 0 or len(lines) != len(formulas):
        raise RuntimeError("voltaryx failed on the formulas (exit %d): %s"
                           % (run.returncode, run.stderr.strip()))
    return lines


def version(voltaryx):
    """The version the add-in's GetVER command answers, as the tool prints
    it."""
    return subprocess.run([voltaryx, "--version"], capture_output=True, text=True, encoding="utf-8",
                          check=True).stdout.strip()


def array_elements(display):
    """The elements of a one-column array display such as {5;3.3;10}, or
    None for a single value."""
    if display.startswith("{") and display.endswith("}"):
        return display[1:-1].split(";")
    return None


def catalogue_path(voltaryx):
    """catalogue.json of the build that holds the tool: the build writes it
    beside the tool from the module's registrations, with each function's
    result kind (catalogue/write_catalogue.cpp)."""
    return os.path.join(os.path.dirname(os.path.abspath(voltaryx)), "catalogue.json")


def catalogue(voltaryx):
    """The registered worksheet functions in the order they were registered,
    each {"name", "procedure", "typeText", "threadSafe", "arguments",
    "functionHelp", "argumentHelps", "category", "helpTopic", "result"},
    and the commands: catalogue.json beside the tool."""
    with open(catalogue_path(voltaryx), encoding="utf-8") as f:
        return json.load(f)


def function_names(voltaryx):
    """The registered worksheet functions, in catalogue order."""
    return [f["name"] for f in catalogue(voltaryx)["functions"]]


def registrations(voltaryx, names=None):
    """For each function name (every one when names is None), what the
    function wizard shows: its argument names, function help, argument
    helps and help topic number; the type text it was registered with, and
    the kind its result is ("number", "text", "array3x1" or "any")."""
    found = {f["name"]: f for f in catalogue(voltaryx)["functions"]}
    result = {}
    for name in found if names is None else names:
        if name not in found:
            raise RuntimeError("the add-in registered no function %s" % name)
        f = found[name]
        result[name] = {
            "arguments": f["arguments"],
            "help": f["functionHelp"],
            "argument_helps": f["argumentHelps"],
            "topic": f["helpTopic"],
            "type_text": f["typeText"],
            "result": f["result"],
        }
    return result


def topics(voltaryx):
    """Maps each help-topic number to the function names registered with it,
    in catalogue order."""
    found = {}
    for f in catalogue(voltaryx)["functions"]:
        found.setdefault(f["helpTopic"], []).append(f["name"])
    return found


def call_arguments(formula):
    """Function name and literal argument texts of a call such as
    CR(0.1, 50)."""
    match = re.fullmatch(r"\s*(\w+)\((.*)\)\s*", formula)
    if not match:
        raise ValueError("not a call with literal arguments: " + formula)
    inner = match.group(2).strip()
    return match.group(1), [a.strip() for a in inner.split(",")] if inner else []
