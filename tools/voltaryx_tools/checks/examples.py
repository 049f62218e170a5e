"""Checks that every worked example a reader sees is what the add-in gives:
each one is read back from where it is shown (help pages, examples
workbook, README), evaluated again by the voltaryx tool and compared.

    python3 -m voltaryx_tools.checks.examples --voltaryx PATH pages SITE_DIRECTORY
    python3 -m voltaryx_tools.checks.examples --voltaryx PATH topics SITE_DIRECTORY   (the topic map and the links)
    python3 -m voltaryx_tools.checks.examples --voltaryx PATH workbook FILE.xlsx
    python3 -m voltaryx_tools.checks.examples --voltaryx PATH libreoffice FILE.xlsx
    python3 -m voltaryx_tools.checks.examples --voltaryx PATH readme README.md EXAMPLES.tsv
    python3 -m voltaryx_tools.checks.examples --voltaryx PATH guide INSTALL_GUIDE.txt

Exits 1 and names every difference when one is found.
"""

import argparse
import csv
import glob
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.workbooks import formulas as sheet_formulas
from voltaryx_tools.workbooks import sheets as xlsx_sheets

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


class Shown(html.parser.HTMLParser):
    """The texts of <code class="formula"> and <code class="result">
    elements, and of <h1>, in page order."""

    def __init__(self):
        super().__init__()
        self.found, self.current, self.links = [], None, []

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        for link in ("href", "src"):
            if tag in ("a", "img", "link") and attributes.get(link):
                self.links.append(attributes[link])
        kind = attributes.get("class")
        if tag == "code" and kind in ("formula", "result"):
            self.current = [kind, ""]
        elif tag == "h1":
            self.current = ["h1", ""]

    def handle_data(self, data):
        if self.current:
            self.current[1] += data

    def handle_endtag(self, tag):
        if self.current and tag in ("code", "h1"):
            self.found.append(tuple(self.current))
            self.current = None


def parsed(path):
    parser = Shown()
    with open(path, encoding="utf-8") as page:
        parser.feed(page.read())
    return parser


def shown(path):
    return parsed(path).found


def compare(voltaryx, cases, raw=False):
    """cases: (where, formula, text shown); the differences as messages."""
    results = addin.evaluate(voltaryx, [formula for _, formula, _ in cases], raw=raw)
    return ["%s: %s shows %r, the add-in gives %r" % (where, formula, seen, result)
            for (where, formula, seen), result in zip(cases, results) if seen != result]


def check_pages(voltaryx, site):
    cases, problems = [], []
    for path in sorted(glob.glob(os.path.join(site, "*.htm"))):
        items = [(k, t) for k, t in shown(path) if k != "h1"]
        kinds = [k for k, _ in items]
        if kinds != ["formula", "result"] * (len(kinds) // 2):
            problems.append("%s: examples without a formula or a result" % os.path.basename(path))
            continue
        for (_, formula), (_, result) in zip(items[0::2], items[1::2]):
            cases.append((os.path.basename(path), formula.lstrip("="), result))
    if not cases:
        problems.append("no example on any page")
    return problems + compare(voltaryx, cases)


def check_links(site):
    """Every link and picture of every page is a file of the site, named
    relative to the page (the help file has no other place to look), and
    every anchor it names (#name, on the same page or another) is there."""
    problems = []
    for path in sorted(glob.glob(os.path.join(site, "*.htm"))):
        for link in parsed(path).links:
            target, _, anchor = link.partition("#")
            target_path = os.path.join(site, target) if target else path
            if ":" in target or target.startswith("/") or not os.path.isfile(target_path):
                problems.append("%s: link to %s, not a file of the help" % (os.path.basename(path), link))
            elif anchor and 'id="%s"' % anchor not in open(target_path, encoding="utf-8").read():
                problems.append("%s: link to %s, whose page has no such anchor" % (os.path.basename(path), link))
    return problems


def check_topics(voltaryx, site):
    """Each registered help topic, and no other, maps to a page whose
    heading names exactly the functions registered with that topic; the
    pages' links all resolve; the topic pages link every other function they
    name and end with a see-also line."""
    by_topic = {topic: set(names) for topic, names in addin.topics(voltaryx).items()}
    problems = []
    with open(os.path.join(site, "map.tsv"), encoding="utf-8") as table:
        mapped = dict(line.rstrip("\n").split("\t") for line in table)
    if sorted(int(t) for t in mapped) != sorted(by_topic):
        problems.append("the map holds the topics %s, the registrations %s"
                        % (sorted(int(t) for t in mapped), sorted(by_topic)))
    for topic, page in sorted(mapped.items()):
        path = os.path.join(site, page)
        if not os.path.isfile(path):
            problems.append("topic %s: no page %s" % (topic, page))
            continue
        headings = [t for k, t in shown(path) if k == "h1"]
        named = set(headings[0].split("、")) if headings else set()
        if named != by_topic.get(int(topic), set()):
            problems.append("topic %s: %s names %s, registered are %s"
                            % (topic, page, sorted(named), sorted(by_topic.get(int(topic), set()))))
    return problems + check_links(site) + check_mentions(site, by_topic)


# What a page shows that names functions without being a link to them:
# links, code, headings, the syntax and summary lines, the function
# wizard's texts and the pictures' texts.
UNLINKED = re.compile(r'<a [^>]*>.*?</a>|<code[^>]*>.*?</code>|<h[123][^>]*>.*?</h[123]>|<title>.*?</title>'
                      r'|<p class="(?:syntax|summary)">.*?</p>|<tr><td><code>.*?</tr>|<img [^>]*>'
                      r'|<div class="picture">.*?</div>', re.S)


def check_mentions(site, by_topic):
    """Every topic page ends with a see-also line, and names no other
    function without linking to it."""
    problems, names = [], sorted({n for ns in by_topic.values() for n in ns}, key=len, reverse=True)
    mention = re.compile(r"(?<![A-Za-z0-9_])(%s)(?![A-Za-z0-9_])" % "|".join(names))
    for topic, own in sorted(by_topic.items()):
        page = "t%d.htm" % topic
        with open(os.path.join(site, page), encoding="utf-8") as f:
            text = f.read()
        body = text[:text.rindex("</body>")].rstrip()
        if not body.endswith("</p>") or '<p class="seealso">另见：' not in body[body.rindex("<p"):]:
            problems.append("%s: does not end with a see-also line" % page)
        elif not re.search(r'另见：<a href="t\d+\.htm', body[body.rindex("<p"):]):
            problems.append("%s: its see-also line names no other function" % page)
        unlinked = sorted(set(mention.findall(UNLINKED.sub("", text))) - own)
        if unlinked:
            problems.append("%s: names %s without a link" % (page, ", ".join(unlinked)))
    return problems


def workbook_sheets(path):
    """(sheet name, {cell reference: cell element}) in workbook order."""
    with zipfile.ZipFile(path) as z:
        return [(name, {c.get("r"): c for c in data.iter(MAIN + "c")})
                for name, data in xlsx_sheets.worksheets(z)]


def cell_range(first, last):
    (c0, r0), (c1, r1) = [re.fullmatch(r"([A-Z]+)(\d+)", x).groups() for x in (first, last)]
    if r0 != r1 or len(c0) != 1 or len(c1) != 1:
        raise ValueError("a range over more than one row: %s:%s" % (first, last))
    return ["%s%s" % (chr(c), r0) for c in range(ord(c0), ord(c1) + 1)]


def cached_value(cell):
    """A cell's stored value: a number as its text, a text quoted."""
    if cell.get("t") == "inlineStr":
        return '"%s"' % "".join(cell.itertext())
    value = cell.find(MAIN + "v").text
    return '"%s"' % value if cell.get("t") == "str" else value


def filled_cells(ref, formula):
    """The cells a formula element's result fills: its array's range, or
    its own cell."""
    return cell_range(*formula.get("ref").split(":")) if formula.get("t") == "array" else [ref]


def add_in_call(text):
    """The call an add-in formula makes: without the TRANSPOSE that lays a
    column result along a row, and without the _xll. prefix."""
    if text.startswith("TRANSPOSE(") and text.endswith(")"):
        text = text[len("TRANSPOSE("):-1]
    return re.sub(r"^_xll\.", "", text)


def workbook_formulas(path):
    """For each formula cell: sheet, the cells its result fills, the call it
    makes with the argument cells' values written in (a range of cells as an
    array constant), the cached values and the cell's type. Formulas that
    call no add-in function (taking numbers out of a text result) come with
    the call None and, as the last item, their value."""
    found = []
    for name, cells in workbook_sheets(path):
        def value_of(ref):
            text = cached_value(cells[ref])
            return text[1:-1] if text.startswith('"') else float(text)
        for ref, cell in cells.items():
            f = cell.find(MAIN + "f")
            if f is None:
                continue
            filled = filled_cells(ref, f)
            cached = [cells[r].find(MAIN + "v").text if r in cells else None for r in filled]
            if "_xll." not in f.text:
                found.append((name, filled, None, cached, cell.get("t"), sheet_formulas.evaluate(f.text, value_of)))
                continue
            call = re.sub(r"\b([A-Z]+\d+):([A-Z]+\d+)\b", lambda m: "{%s}" % ",".join(
                cached_value(cells[r]) for r in cell_range(m.group(1), m.group(2))), add_in_call(f.text))
            call = re.sub(r"\b([A-Z]+\d+)\b", lambda m: cached_value(cells[m.group(1)]), call)
            found.append((name, filled, call, cached, cell.get("t"), None))
    return found


def add_in_results(voltaryx, formulas, raw):
    """What each formula gives: the add-in's display (or exact double) for
    its calls, the workbook's own formulas evaluated here."""
    calls = [f[2] for f in formulas if f[2] is not None]
    results = iter(addin.evaluate(voltaryx, calls, raw=raw))
    return [next(results) if f[2] is not None else
            (repr(f[5]) if raw else "%.15g" % f[5]) if isinstance(f[5], float) else f[5] for f in formulas]


def check_workbook(voltaryx, path):
    """The cached values, bit for bit, and each cell's type."""
    problems = []
    formulas = workbook_formulas(path)
    if not formulas:
        return ["no formula in the workbook"]
    results = add_in_results(voltaryx, formulas, raw=True)
    for (sheet, filled, call, cached, kind, _), result in zip(formulas, results):
        expected = addin.array_elements(result) or [result]
        if cached != expected:
            problems.append("%s!%s: %s caches %s, the add-in gives %s" % (sheet, filled[0], call, cached, expected))
        wanted = "e" if result.startswith("#") else None
        if wanted is None:
            try:
                float(expected[0])
            except ValueError:
                wanted = "str"
        if kind != wanted:
            problems.append("%s!%s: a result of type %r stored as %r" % (sheet, filled[0], wanted, kind))
    return problems


def check_libreoffice(voltaryx, path):
    """LibreOffice Calc opens the workbook and shows the cached results. It
    keeps the cached numbers of plain formulas; formulas with a text or
    error result and array formulas it calculates itself on opening, and
    without the add-in it shows #NAME? there: those cells are checked
    against the file by the workbook check instead."""
    with tempfile.TemporaryDirectory() as work:
        if not shutil.which("soffice"):
            return ["soffice not found: LibreOffice Calc (libreoffice-calc) reads the workbook"]
        run = subprocess.run(
            ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
             "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
             "--outdir", work, path], capture_output=True, text=True)
        base = os.path.splitext(os.path.basename(path))[0]
        sheets, problems = {}, []
        for name, _ in workbook_sheets(path):
            csv_path = os.path.join(work, "%s-%s.csv" % (base, name))
            if not os.path.isfile(csv_path):
                return ["LibreOffice wrote no CSV for sheet %s: %s %s" % (name, run.stdout, run.stderr)]
            with open(csv_path, encoding="utf-8", newline="") as table:
                sheets[name] = list(csv.reader(table))
    formulas = workbook_formulas(path)
    results = add_in_results(voltaryx, formulas, raw=False)
    for (sheet, filled, call, _, kind, _), result in zip(formulas, results):
        calculated_by_calc = kind is not None or len(filled) > 1
        for ref, expected in zip(filled, addin.array_elements(result) or [result]):
            column, row = re.fullmatch(r"([A-Z]+)(\d+)", ref).groups()
            rows = sheets[sheet]
            r, c = int(row) - 1, ord(column) - ord("A")
            seen = rows[r][c] if r < len(rows) and c < len(rows[r]) else ""
            if calculated_by_calc and seen == "#NAME?":
                continue
            if seen != expected and not same_number(seen, expected):
                problems.append("%s!%s: %s shows %r in LibreOffice, the add-in gives %r"
                                % (sheet, ref, call, seen, expected))
    return problems


def same_number(a, b):
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    return x == y or abs(x - y) <= 5e-15 * max(abs(x), abs(y))


def check_readme(voltaryx, readme, examples):
    """The README's worked-example table: each formula is one of the
    example table's, and each result column starts with what the add-in
    shows (a unit or remark may follow after a space)."""
    with open(examples, encoding="utf-8") as table:
        known = {line.split("\t")[1] for line in table if line.strip() and not line.startswith("#")}
    with open(readme, encoding="utf-8") as text:
        lines = text.read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("## Worked examples"))
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[1].startswith("`"):
            rows.append((cells[1].strip("`"), cells[3]))
    problems = ["README: %s is not in the example table" % f for f, _ in rows if f not in known]
    if not rows:
        problems.append("README: no worked example found")
    results = addin.evaluate(voltaryx, [f for f, _ in rows])
    for (formula, shown_result), result in zip(rows, results):
        if not (shown_result == result or shown_result.startswith(result + " ")):
            problems.append("README: %s shows %r, the add-in gives %r" % (formula, shown_result, result))
    return problems


# A formula on a line of its own and, on the next line, the result it
# gives: "=CR(1,1)" then "回车后应得到 159.154943091895（…" or "gives
# 159.154943091895 (…".
GUIDE_EXAMPLE = re.compile(r"^\s*=(\w+\([^)\n]*\))\s*\n[^\n]*?(?:应得到|gives) ([^\s（(]+)", re.M)


def check_guide(voltaryx, guide):
    """The install guide's check that the add-in works: each formula it
    gives, with the result it says the cell shows, in every language."""
    with open(guide, encoding="utf-8") as text:
        cases = [("install guide", formula, result) for formula, result in GUIDE_EXAMPLE.findall(text.read())]
    if len(cases) < 2:
        return ["install guide: no check-it-works formula with its result in both languages"]
    return compare(voltaryx, cases)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("what", choices=["pages", "topics", "workbook", "libreoffice", "readme", "guide"])
    parser.add_argument("paths", nargs="+")
    arguments = parser.parse_args()
    check = {"pages": check_pages, "topics": check_topics, "workbook": check_workbook,
             "libreoffice": check_libreoffice, "readme": check_readme, "guide": check_guide}[arguments.what]
    problems = check(arguments.voltaryx, *arguments.paths)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("check_examples %s: no difference" % arguments.what)


if __name__ == "__main__":
    main()
