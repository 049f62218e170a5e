"""Checks functions.json against what the add-in registers and against the
naming rules of Excel's custom functions.

Every registered worksheet function is there, in catalogue order, with the
registered name, function help, argument names and helps, every parameter
optional, the result its row declares, and a link to its help topic's page; ids and names keep to the rules of Microsoft's
documentation: an id of A-Z, 0-9, underscore and period, a name of letters,
digits, underscore and period, both starting with a letter, at least three
and at most 128 characters long, neither like a cell reference, all unique
ignoring case; parameter names of 1 to 64 characters and descriptions of at
most 128. Names the XLL registers shorter than three characters keep their XLL
name, so that workbooks made with the XLL find them: they are listed.

    python3 -m voltaryx_tools.checks.web_metadata VOLTARYX FUNCTIONS.json HELP_SITE BASE_URL
"""

import json
import os
import re
import sys

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.checks.report import finish
from voltaryx_tools.web.make_metadata import RESULTS

ID = re.compile(r"[A-Z][A-Z0-9_.]*")
CELL_A1 = re.compile(r"[A-Z]{1,3}[0-9]+", re.IGNORECASE)
CELL_R1C1 = re.compile(r"R[0-9]+C[0-9]+", re.IGNORECASE)


def name_ok(name):
    return name[:1].isalpha() and all(c.isalnum() or c in "_." for c in name)


def registered(voltaryx):
    """(name, arguments, help, topic, argument helps, result kind) of each
    function, from the build's catalogue."""
    return [(f["name"], f["arguments"], f["functionHelp"], f["helpTopic"], f["argumentHelps"], f["result"])
            for f in addin.catalogue(voltaryx)["functions"]]


def topic_pages(help_site):
    with open(os.path.join(help_site, "map.tsv"), encoding="utf-8") as table:
        return {int(t): page for t, page in (l.rstrip("\n").split("\t") for l in table if l.strip())}


def main():
    voltaryx, path, help_site, base_url = sys.argv[1:5]
    with open(path, encoding="utf-8") as f:
        functions = json.load(f)["functions"]
    pages = topic_pages(help_site)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    rows = registered(voltaryx)
    check([f["name"] for f in functions] == [r[0] for r in rows],
          "the functions are not the registered ones in catalogue order")
    by_name = {f["name"]: f for f in functions}
    for name, arguments, summary, topic, helps, kind in rows:
        f = by_name.get(name)
        if f is None:
            continue
        check(f["id"] == name.upper(), "%s: id %s" % (name, f["id"]))
        check(f["description"] == summary, "%s: description %r" % (name, f["description"]))
        check(f["helpUrl"] == "%s/help/%s" % (base_url, pages[topic]), "%s: helpUrl %s" % (name, f["helpUrl"]))
        check(os.path.isfile(os.path.join(help_site, pages[topic])), "%s: no page %s" % (name, pages[topic]))
        parameters = f["parameters"]
        if arguments[-1].endswith("..."):
            check(len(parameters) == 1 and parameters[0].get("repeating") is True
                  and parameters[0]["description"] == helps[0],
                  "%s: not one repeating parameter with the help" % name)
        else:
            check([(p["name"], p["description"]) for p in parameters] == list(zip(arguments, helps)),
                  "%s: parameters %s" % (name, [(p["name"], p["description"]) for p in parameters]))
        check(all(p["type"] in ("number", "any") for p in parameters), "%s: parameter types" % name)
        # Every argument may be left out, as with the XLL, where Excel then
        # passes 0 or a missing value.
        check(all(p.get("optional") is True for p in parameters), "%s: a parameter that is not optional" % name)
        check(f["result"] == RESULTS[kind], "%s: result %s, its row declares %s" % (name, f["result"], kind))

    short = []
    for f in functions:
        fid, name = f["id"], f["name"]
        check(ID.fullmatch(fid) is not None, "id %s: characters" % fid)
        check(name_ok(name), "name %s: characters" % name)
        if len(fid) < 3 or len(name) < 3:
            short.append(name)
        check(len(fid) <= 128 and len(name) <= 128, "%s: longer than 128 characters" % name)
        for text in (fid, name):
            check(not CELL_A1.fullmatch(text) and not CELL_R1C1.fullmatch(text),
                  "%s looks like a cell reference" % text)
        check(len(f["description"]) <= 128, "%s: description too long" % name)
        for p in f["parameters"]:
            check(1 <= len(p["name"]) <= 64, "%s: parameter name %r" % (name, p["name"]))
            check(1 <= len(p["description"]) <= 128, "%s: parameter %s description" % (name, p["name"]))
        check(len({p["name"].lower() for p in f["parameters"]}) == len(f["parameters"]),
              "%s: parameter names not unique" % name)
    for key in ("id", "name"):
        values = [f[key].upper() for f in functions]
        check(len(set(values)) == len(values), "%ss not unique ignoring case" % key)
    registered_names = {r[0] for r in rows}
    check(all(n in registered_names for n in short), "short names not registered by the XLL: %s" % short)

    if short:
        print("web_metadata: shorter than three characters, kept as the XLL registers them: " + ", ".join(short))
    sys.exit(finish("web_metadata", path, failures, "%d functions agree with the registrations" % len(functions)))


if __name__ == "__main__":
    main()
