"""Writes the examples workbook: one sheet per topic group, each function's
worked examples as rows with the arguments in cells under headers with their
units, and a formula calling the function on those cells. The add-in's
results are stored as the formula cells' cached values, so that the file
shows them before Excel recalculates.

Excel stores a call of an add-in (XLL) function as _xll.NAME(...) and shows
it as NAME(...) while the add-in is loaded. The three-element column results
of RCTTS and RCSTT are entered as one array formula over three cells of the
row, through TRANSPOSE.

    build_workbook.py --voltaryx PATH --out FILE.xlsx
"""

import argparse
import os
import re
import zipfile
from xml.sax.saxutils import escape

import addin
import sources

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
STYLE_PLAIN, STYLE_TITLE, STYLE_HEADER = 0, 1, 2
USAGE = "结果是Voltaryx加载项算出的值；修改参数单元格后由加载项重新计算（未加载Voltaryx时公式显示#NAME?）。"


def column(index):
    """Column letters of a 0-based column index."""
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def text_cell(ref, text, style=STYLE_PLAIN):
    return '<c r="%s" s="%d" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (ref, style, escape(text))


def number_cell(ref, literal):
    float(literal)  # a number, or this is no example of literal arguments
    return '<c r="%s"><v>%s</v></c>' % (ref, literal)


def cached_cell(ref, formula, raw, array_ref=None):
    """A formula cell with its cached result as the add-in gives it."""
    f = ('<f t="array" ref="%s">%s</f>' % (array_ref, escape(formula)) if array_ref
         else "<f>%s</f>" % escape(formula))
    if raw.startswith("#"):
        return '<c r="%s" t="e">%s<v>%s</v></c>' % (ref, f, escape(raw))
    try:
        float(raw)
    except ValueError:
        return '<c r="%s" t="str">%s<v>%s</v></c>' % (ref, f, escape(raw))
    return '<c r="%s">%s<v>%s</v></c>' % (ref, f, raw)


def header(argument, unit, previous_unit):
    """An argument's column header: its name and unit."""
    if unit.startswith("同"):
        unit = previous_unit
    if unit == "选择":
        return "%s (0/1)" % argument, unit
    if "任一" in unit or unit == "无量纲":
        return argument, unit
    return "%s (%s)" % (argument, unit), unit


def result_headers(text, raw_results):
    """Headers of the result columns: the array's element names, or the
    result's name and unit from the text's first line ("容抗，Ω。")."""
    first = text["result"][0]
    elements = re.search(r"依次为((?:\w+、)+\w+)", first)
    if any(addin.array_elements(r) for r in raw_results) and elements:
        return elements.group(1).split("、")
    if first.startswith("文本"):
        return ["结果 (文本)"]
    name, _, unit = first.rstrip("。").partition("，")
    unit = re.sub(r"（.*?）", "", unit.split("，")[0].split("；")[0])
    return ["%s (%s)" % (name, unit) if unit and "单位" not in unit and "相同" not in unit else name]


def sheet_xml(group, texts, registered, examples, raw):
    rows, widest = [], 1
    rows.append((1, [text_cell("A1", group["title"], STYLE_TITLE)]))
    rows.append((2, [text_cell("A2", group["intro"])]))
    rows.append((3, [text_cell("A3", USAGE)]))
    r = 5
    for name in group["functions"]:
        text, own = texts[name], [x for x in examples if x["function"] == name]
        calls = [addin.call_arguments(x["formula"])[1] for x in own]
        if name == "ResistorParallel":
            count = max(len(c) for c in calls)
            unit = text["arguments"][0][1]
            argument_headers = ["电阻%d" % (i + 1) for i in range(count)]
        else:
            count, argument_headers, unit = len(text["arguments"]), [], ""
            for argument, unit_text, _ in text["arguments"]:
                label, unit = header(argument, unit_text, unit)
                argument_headers.append(label)
        results = result_headers(text, [raw[x["formula"]] for x in own])
        headers = argument_headers + results + ["说明"]
        widest = max(widest, len(headers))
        rows.append((r, [text_cell("A%d" % r, name, STYLE_TITLE), text_cell("B%d" % r, registered[name]["help"])]))
        rows.append((r + 1, [text_cell("%s%d" % (column(i), r + 1), h, STYLE_HEADER) for i, h in enumerate(headers)]))
        r += 2
        for example, arguments in zip(own, calls):
            cells = [number_cell("%s%d" % (column(i), r), a) for i, a in enumerate(arguments)]
            call = "_xll.%s(%s)" % (name, ",".join("%s%d" % (column(i), r) for i in range(len(arguments))))
            value = raw[example["formula"]]
            elements = addin.array_elements(value)
            first = "%s%d" % (column(count), r)
            if elements:
                last = "%s%d" % (column(count + len(elements) - 1), r)
                cells.append(cached_cell(first, "TRANSPOSE(%s)" % call, elements[0], "%s:%s" % (first, last)))
                cells.extend('<c r="%s%d"><v>%s</v></c>' % (column(count + i), r, v)
                             for i, v in enumerate(elements[1:], 1))
            else:
                cells.append(cached_cell(first, call, value))
            cells.append(text_cell("%s%d" % (column(count + len(results)), r), example["note"]))
            rows.append((r, cells))
            r += 1
        r += 1
    body = "".join('<row r="%d">%s</row>' % (n, "".join(cells)) for n, cells in rows)
    # Notes, the last cell of their rows, spill over the empty cells to their right.
    cols = '<cols><col min="1" max="%d" width="16" customWidth="1"/></cols>' % widest
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="%s" xmlns:r="%s">%s<sheetData>%s</sheetData></worksheet>' % (MAIN, RELS, cols, body))


STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="%s">
<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font><font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>
<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFDDEBF7"/><bgColor indexed="64"/></patternFill></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/></cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>""" % MAIN


def write_workbook(voltaryx, out):
    groups, texts, examples = sources.load(HERE)
    names = [n for g in groups for n in g["functions"]]
    registered = addin.registrations(voltaryx, names)
    formulas = [x["formula"] for x in examples]
    raw = dict(zip(formulas, addin.evaluate(voltaryx, formulas, raw=True)))
    for formula, value in raw.items():
        if value in ("#NUM!", "#DIV/0!"):
            raise ValueError("an example whose result a workbook cannot cache: " + formula)

    sheets = [(g["title"], sheet_xml(g, texts, registered, examples, raw)) for g in groups]
    for title, _ in sheets:
        if len(title) > 31 or re.search(r"[\[\]:*?/\\]", title):
            raise ValueError("not a sheet name: " + title)
    overrides = "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                        'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
                        for i in range(len(sheets)))
    content_types = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>%s'
        '<Override PartName="/docProps/core.xml" ContentType="application/'
        'vnd.openxmlformats-package.core-properties+xml"/>'
        '<Override PartName="/docProps/app.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>' % overrides)
    root_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/'
        'metadata/core-properties" Target="docProps/core.xml"/>'
        '<Relationship Id="rId3" Type="%s/extended-properties" Target="docProps/app.xml"/>'
        '</Relationships>' % (PACKAGE_RELS, RELS, RELS))
    workbook = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" xmlns:r="%s"><sheets>%s'
        '</sheets><calcPr calcId="124519"/></workbook>'
        % (MAIN, RELS, "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(t, {'"': "&quot;"}), i + 1, i + 1)
                               for i, (t, _) in enumerate(sheets))))
    workbook_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">%s'
        '<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/></Relationships>'
        % (PACKAGE_RELS, "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                                 % (i + 1, RELS, i + 1) for i in range(len(sheets))), len(sheets) + 1, RELS))
    core = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<cp:coreProperties xmlns:cp="http://schemas.'
            'openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            '<dc:title>Voltaryx 示例</dc:title><dc:creator>Voltaryx</dc:creator></cp:coreProperties>')
    app = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Properties xmlns="http://schemas.'
           'openxmlformats.org/officeDocument/2006/extended-properties"><Application>Voltaryx</Application>'
           '</Properties>')

    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as z:
        # A fixed time stamp, so that the same sources give the same file.
        def add(name, data):
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), data.encode("utf-8"), zipfile.ZIP_DEFLATED)
        add("[Content_Types].xml", content_types)
        add("_rels/.rels", root_rels)
        add("docProps/core.xml", core)
        add("docProps/app.xml", app)
        add("xl/workbook.xml", workbook)
        add("xl/_rels/workbook.xml.rels", workbook_rels)
        add("xl/styles.xml", STYLES)
        for i, (_, xml) in enumerate(sheets):
            add("xl/worksheets/sheet%d.xml" % (i + 1), xml)
    os.replace(temporary, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    write_workbook(arguments.voltaryx, arguments.out)


if __name__ == "__main__":
    main()
