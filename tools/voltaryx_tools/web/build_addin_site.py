"""Assembles the web add-in's static site in one folder, ready for any HTTPS
static server:

    taskpane.html, taskpane.js, taskpane.css   the shared runtime's page (the
                                               custom functions and the task pane)
    arguments.js, cell_text.js, search.js      the task pane's argument reading,
                                               number display and search
    functions.js, engine.js, voltaryx.wasm     the custom functions and the module
    signatures.js                              each function's id and parameters, for
                                               associating them as the page loads
    functions.json                             their metadata, from the registrations
    taskpane.json                              the task pane's topic groups, units, examples
                                               and search words
    manifest.xml                               the manifest for this site's address
    address/                                   both of these with the address left
                                               open, for set_address.py
    icons/                                     icon-16/32/64/80.png
    help/                                      the help file's pages

The base URL is the address the site will be served at; the manifest and
the help links of the metadata point under it. set_address (shipped in the
zip as set_address.py) writes them again for another address, from the
templates in address/.

    python3 -m voltaryx_tools.web.build_addin_site --voltaryx PATH --wasm PATH --help-site FOLDER --out FOLDER
                  [--base-url https://localhost:3000]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import escape

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.help import sources
from voltaryx_tools.packaging.make_zip import contents
from voltaryx_tools.web import make_metadata, set_address

HERE = os.path.join(SOURCE, "web")

DEFAULT_BASE_URL = "https://localhost:3000"
PAGE_FILES = ("taskpane/taskpane.html", "taskpane/taskpane.js", "taskpane/taskpane.css",
              "taskpane/arguments.js", "taskpane/cell_text.js", "taskpane/search.js",
              "src/functions.js", "src/engine.js")
# What of the help file's folder a browser shows: the pages, their pictures
# and style sheet (the .tsv tables are the help compiler's).
HELP_SUFFIXES = (".htm", ".png", ".css")


def version():
    """The version of the project() line of the top-level CMakeLists.txt."""
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"^project\(\s*\w+\s+VERSION\s+([0-9.]+)", f.read(), re.MULTILINE)
    if not match:
        raise SystemExit("build_site: no version in the project() line of CMakeLists.txt")
    return match.group(1)


def packaged_xlls():
    """The XLL file names of the Windows release, in its table's order."""
    return [name for name, _ in contents(Path(SOURCE)) if name.lower().endswith(".xll")]


def base_url_of(text):
    try:
        return set_address.base_url(text)
    except set_address.AddressError as error:
        raise SystemExit("build_site: %s" % error) from None


def manifest_template():
    with open(os.path.join(HERE, "manifest.xml.in"), encoding="utf-8") as f:
        return f.read()


def namespace():
    """The functions' namespace, as the manifest declares it."""
    match = re.search(r'<bt:String id="Functions.Namespace" DefaultValue="(\w+)"/>', manifest_template())
    return match.group(1)


def manifest_for_any_address():
    """The manifest with this release's version and XLLs, its address left
    open for set_address.py."""
    template = manifest_template()
    equivalents = "\n".join(
        "      <EquivalentAddin>\n        <FileName>%s</FileName>\n        <Type>XLL</Type>\n"
        "      </EquivalentAddin>" % escape(name) for name in packaged_xlls())
    return template.replace("@EQUIVALENT_ADDINS@", equivalents).replace("@VERSION@", version())


def signatures(metadata):
    """signatures.js: [id, number of parameters, whether the last one repeats]
    of each function of the metadata, as functions.js associates them."""
    rows = [[f["id"], len(f["parameters"]), bool(f["parameters"]) and f["parameters"][-1].get("repeating") is True]
            for f in metadata["functions"]]
    return ("// Written with functions.json when the site is assembled: each custom\n"
            "// function's id, its number of parameters and whether the last repeats.\n"
            "export default %s;\n" % json.dumps(rows))


def described_errors(lines):
    """The error values a function's text describes: the value a cell
    shows -> what causes it, as many lines as the text has for it."""
    described = {}
    for line in lines:
        value, colon, cause = line.partition("：")
        if colon and value.startswith("#"):
            described.setdefault(value, []).append(cause)
    return described


def example_arguments(examples):
    """The argument texts of the first worked example whose arguments are
    all plain numbers, for the task pane to start from; [] when none is."""
    for example in examples:
        _, arguments = addin.call_arguments(example["formula"])
        if all(re.fullmatch(r"-?[0-9.]+(?:[eE][-+]?[0-9]+)?", a) for a in arguments):
            return arguments
    return []


def taskpane_data():
    """What the task pane shows beside the metadata: the functions'
    namespace, the topic groups (title and functions, in display order) and
    for each function the units of its arguments and result, its text's
    words on the result and the errors, the worked example it starts from
    and the words a search finds it by (the help's index entries)."""
    help_dir = os.path.join(SOURCE, "help")
    groups, texts, examples = sources.load(help_dir)
    names = [n for g in groups for n in g["functions"]]
    more = sources.keywords(help_dir, names)
    units = {}
    for name, argument, unit, allowed, _ in sources.units(groups, texts):
        if argument == sources.RESULT:
            units.setdefault(name, {"arguments": []})["result"] = unit
        else:
            units.setdefault(name, {"arguments": []})["arguments"].append({"unit": unit, "allowed": allowed})
    functions = {}
    for name in names:
        functions[name] = {
            "arguments": units[name]["arguments"],
            "resultUnit": units[name]["result"],
            "result": " ".join(texts[name]["result"]),
            "errors": described_errors(texts[name]["errors"]),
            "example": example_arguments([x for x in examples if x["function"] == name]),
            "keywords": texts[name]["keywords"] + more.get(name, []),
        }
    return {
        "namespace": namespace(),
        "groups": [{"title": g["title"], "functions": g["functions"]} for g in groups],
        "functions": functions,
    }


def write_json(path, data):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        json.dump(data, out, ensure_ascii=False, indent=1)
        out.write("\n")


def build(voltaryx, wasm, help_site, out, base_url):
    for path, what in ((voltaryx, "the voltaryx tool"), (wasm, "voltaryx.wasm"),
                       (os.path.join(help_site, "index.htm"), "the help pages")):
        if not os.path.isfile(path):
            raise SystemExit("build_site: %s is not built: %s" % (what, path))
    partial = out.rstrip("/") + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    help_out = os.path.join(partial, make_metadata.HELP_FOLDER)
    os.makedirs(help_out)
    for name in PAGE_FILES:
        shutil.copy(os.path.join(HERE, name), partial)
    shutil.copy(wasm, os.path.join(partial, "voltaryx.wasm"))
    metadata = make_metadata.metadata(voltaryx, set_address.PLACEHOLDER, help_site)
    templates = os.path.join(partial, set_address.TEMPLATES)
    os.makedirs(templates)
    write_json(os.path.join(templates, set_address.METADATA_TEMPLATE), metadata)
    with open(os.path.join(templates, set_address.MANIFEST_TEMPLATE), "w", encoding="utf-8", newline="\n") as f:
        f.write(manifest_for_any_address())
    with open(os.path.join(partial, "signatures.js"), "w", encoding="utf-8", newline="\n") as f:
        f.write(signatures(metadata))
    set_address.set_address(partial, base_url, [])
    write_json(os.path.join(partial, "taskpane.json"), taskpane_data())
    subprocess.run([sys.executable, "-B", "-m", "voltaryx_tools.web.make_icons",
                    os.path.join(partial, "icons")], check=True)
    for name in sorted(os.listdir(help_site)):
        if name.endswith(HELP_SUFFIXES):
            shutil.copy(os.path.join(help_site, name), help_out)
    shutil.rmtree(out, ignore_errors=True)
    os.replace(partial, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True, help="the native build's command-line tool")
    parser.add_argument("--wasm", required=True, help="the WebAssembly build's voltaryx.wasm")
    parser.add_argument("--help-site", required=True, help="the folder of the help file's pages")
    parser.add_argument("--out", required=True)
    parser.add_argument("--base-url", default=DEFAULT_BASE_URL)
    arguments = parser.parse_args()
    build(arguments.voltaryx, arguments.wasm, arguments.help_site, arguments.out,
          base_url_of(arguments.base_url))
    print("build_site: %s for %s" % (arguments.out, base_url_of(arguments.base_url)))


if __name__ == "__main__":
    main()
