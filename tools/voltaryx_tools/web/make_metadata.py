"""The content of functions.json, the custom functions' metadata of the web
add-in, made from what the add-in registers: the build's catalogue.json
beside the voltaryx tool holds the functions in catalogue order with their
help texts, help topics, type texts and result kinds.

Each function gets the id Excel's JavaScript runtime knows it by (the name
upper-cased), the name as registered, its Chinese function help as the
description, a link to its page in the help served with the add-in, and one
parameter per argument with its Chinese help. The type text decides the
types: a double or selector argument is a number, a record argument (the
resistances of ResistorParallel) any value or range, declared as one
repeating parameter. The result is the kind the function's row declares:
a number, a text, a matrix (a column of three numbers) or any value (a
number or a text, as the arguments decide).

build_addin_site writes it into the site, with the site's address left open
for set_address.
"""

import os
import re

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.help import sources

# The help pages' folder in the served site.
HELP_FOLDER = "help"
# The metadata's result of each kind of result a function's row of
# addin/function_list.h declares.
RESULTS = {
    "number": {"type": "number"},
    "text": {"type": "string"},
    "array3x1": {"type": "number", "dimensionality": "matrix"},
    "any": {"type": "any"},
}


def result_of(name, registration):
    if registration["result"] not in RESULTS:
        raise ValueError("%s: no result type for a %s result" % (name, registration["result"]))
    return dict(RESULTS[registration["result"]])


def parameters_of(name, registration):
    letters = registration["type_text"].rstrip("$")[1:]
    names, helps = registration["arguments"], registration["argument_helps"]
    if set(letters) == {"U"} and names[-1].endswith("..."):
        # As many records as Excel passes, each a value, a range or an
        # array, with the one help of them all; named as the first one,
        # without its number (Excel numbers the repeats itself).
        return [{"name": re.sub(r"\d+$", "", names[0]), "description": helps[0],
                 "type": "any", "dimensionality": "matrix",
                 "optional": True, "repeating": True}]
    if "U" in letters or len(letters) != len(names) or len(helps) != len(names):
        raise ValueError("%s: %d argument letters, %d names, %d helps"
                         % (name, len(letters), len(names), len(helps)))
    # Every argument may be left out, as with the XLL: Excel then passes 0.
    return [{"name": n, "description": h, "type": "number", "optional": True}
            for n, h in zip(names, helps)]


def topic_pages(help_site):
    """Help topic number -> page, from the help file's context map."""
    return {int(topic): page for topic, page in sources.rows(os.path.join(help_site, "map.tsv"))}


def metadata(voltaryx, base_url, help_site):
    """The metadata, with links to the pages of help_site as served under
    base_url (the site's address)."""
    pages = topic_pages(help_site)
    names = addin.function_names(voltaryx)
    registered = addin.registrations(voltaryx, names)
    functions = []
    for name in names:
        r = registered[name]
        functions.append({
            "id": name.upper(),
            "name": name,
            "description": r["help"],
            "helpUrl": "%s/%s/%s" % (base_url.rstrip("/"), HELP_FOLDER, pages[r["topic"]]),
            "parameters": parameters_of(name, r),
            "result": result_of(name, r),
        })
    # Error values are passed to parameters of type any (ResistorParallel's
    # records), as the XLL receives them, rather than answered by Excel
    # before the call.
    return {"allowErrorForDataTypeAny": True, "functions": functions}
