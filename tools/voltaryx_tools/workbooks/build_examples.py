"""Writes the examples workbook: a contents sheet 目录 linking to every
sheet and function, one sheet per topic group with each function's worked
examples as rows (the arguments in cells under headers with their units,
and a formula calling the function on those cells), the units of every
argument and result (单位一览), and a design worked through several
functions, each step taking the previous results (设计示例). The add-in's
results are stored as the formula cells' cached values, so that the file
shows them before Excel recalculates; results show a few significant
digits while the cells keep the full doubles.

Excel stores a call of an add-in (XLL) function as _xll.NAME(...) and shows
it as NAME(...) while the add-in is loaded. The three-element column results
of RCTTS and RCSTT are entered as one array formula over three cells of the
row, through TRANSPOSE.

    python3 -m voltaryx_tools.workbooks.build_examples --voltaryx PATH --out FILE.xlsx
"""

import argparse
import os
import re
import zipfile
from xml.sax.saxutils import escape

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.help import sources
from voltaryx_tools.workbooks import chain as workbook_chain
from voltaryx_tools.workbooks import layout

HERE = os.path.join(SOURCE, "help")
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
USAGE = "结果是Voltaryx加载项算出的值；修改参数单元格后由加载项重新计算（未加载Voltaryx时公式显示#NAME?）。"
CONTENTS, UNITS = "目录", "单位一览"


def column(index):
    """Column letters of a 0-based column index."""
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def sheet_link(sheet, row=1):
    return "'%s'!A%d" % (sheet.replace("'", "''"), row)


class Sheet:
    """The cells of one worksheet, laid out when it is written."""

    def __init__(self, name, styles, title_rows=1):
        self.name, self.styles, self.cells, self.links = name, styles, [], []
        # Rows printed at the top of every page.
        self.title_rows = title_rows

    def text(self, row, col, text, font="plain", fill=False, span=1, wrap=False, link=None, right=False):
        """A text cell; right-aligned as the header of a column of numbers."""
        self.cells.append({"row": row, "column": col, "kind": "text", "shown": text, "span": span,
                           "wrap": wrap or span > 1, "bold": font in ("bold", "title"), "title": font == "title",
                           "right": right, "style": self.styles.get(font, fill, wrap=wrap or span > 1, right=right)})
        if link:
            self.links.append(("%s%d" % (column(col), row), link, text))

    def number(self, row, col, literal, fill=False):
        float(literal)  # a number, or this is no example of literal arguments
        self.cells.append({"row": row, "column": col, "kind": "number", "value": literal,
                           "shown": layout.shown_number(float(literal)), "right": True,
                           "style": self.styles.get(fill=fill, right=True)})

    def result(self, row, col, formula, raw, array_ref=None):
        """A formula cell with its cached result as the add-in gives it: a
        number in General, in a column wide enough for as many digits as
        General shows (so that a result of other inputs is as legible), a
        text, or an error value."""
        cell = {"row": row, "column": col, "kind": "formula", "formula": formula, "value": raw,
                "array_ref": array_ref, "style": 0, "shown": raw}
        if not raw.startswith("#"):
            try:
                cell.update(shown=layout.shown_number(float(raw)), number=True, result=True, right=True,
                            style=self.styles.get(right=True))
            except ValueError:
                cell.update(wrap=True, style=self.styles.get(wrap=True))
        self.cells.append(cell)

    def array_element(self, row, col, raw):
        self.cells.append({"row": row, "column": col, "kind": "number", "value": raw, "result": True,
                           "right": True, "shown": layout.shown_number(float(raw)),
                           "style": self.styles.get(right=True)})

    def xml(self, columns):
        widths = layout.column_widths(self.cells, columns)
        heights = layout.row_heights(self.cells, widths)
        by_row = {}
        for cell in self.cells:
            by_row.setdefault(cell["row"], []).append(cell)
        rows = []
        for r in sorted(by_row):
            height = ' ht="%.1f" customHeight="1"' % heights[r] if r in heights else ""
            rows.append('<row r="%d"%s>%s</row>' % (r, height, "".join(
                cell_xml(c) for c in sorted(by_row[r], key=lambda c: c["column"]))))
        cols = "".join('<col min="%d" max="%d" width="%d" customWidth="1"/>' % (i + 1, i + 1, w)
                       for i, w in enumerate(widths))
        merges = ["%s%d:%s%d" % (column(c["column"]), c["row"], column(c["column"] + c["span"] - 1), c["row"])
                  for c in self.cells if c.get("span", 1) > 1]
        merged = ('<mergeCells count="%d">%s</mergeCells>' % (len(merges), "".join(
            '<mergeCell ref="%s"/>' % m for m in merges)) if merges else "")
        links = ("<hyperlinks>%s</hyperlinks>" % "".join(
            '<hyperlink ref="%s" location="%s" display="%s"/>' % (ref, escape(to, {'"': "&quot;"}),
                                                                escape(shown, {'"': "&quot;"}))
            for ref, to, shown in self.links) if self.links else "")
        tail, titles = layout.page_setup(self.name, self.title_rows)
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<worksheet xmlns="%s" xmlns:r="%s"><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
                '<sheetViews><sheetView workbookViewId="0"/></sheetViews><cols>%s</cols>'
                '<sheetData>%s</sheetData>%s%s%s</worksheet>'
                % (layout.MAIN, layout.RELS, cols, "".join(rows), merged, links, tail)), titles


def cell_xml(cell):
    ref = "%s%d" % (column(cell["column"]), cell["row"])
    if cell["kind"] == "text":
        return '<c r="%s" s="%d" t="inlineStr"><is><t xml:space="preserve">%s</t></is></c>' % (
            ref, cell["style"], escape(cell["shown"]))
    if cell["kind"] == "number":
        return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, cell["style"], cell["value"])
    f = ('<f t="array" ref="%s">%s</f>' % (cell["array_ref"], escape(cell["formula"])) if cell["array_ref"]
         else "<f>%s</f>" % escape(cell["formula"]))
    raw = cell["value"]
    kind = ' t="e"' if raw.startswith("#") else "" if cell.get("number") else ' t="str"'
    return '<c r="%s" s="%d"%s>%s<v>%s</v></c>' % (ref, cell["style"], kind, f, escape(raw))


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
    result's name and unit from the text's first line ("容抗，Ω。"); a unit
    "与Ip相同的单位" reads "同Ip"."""
    elements = re.search(r"依次为((?:\w+、)+\w+)", text["result"][0])
    if any(addin.array_elements(r) for r in raw_results) and elements:
        unit = text["arguments"][0][1]
        return [e if "任一" in unit else "%s (%s)" % (e, unit) for e in elements.group(1).split("、")]
    name, unit = sources.result_name_unit(text["result"])
    same = re.fullmatch(r"与(\w+)相同的单位", unit)
    if same:
        unit = "同" + same.group(1) if same.group(1) != "参数" else ""
    return ["%s (%s)" % (name, unit) if unit and "单位" not in unit else name]


def argument_headers(name, text, calls):
    if name == "ResistorParallel":
        return ["电阻%d (%s)" % (i + 1, text["arguments"][0][1]) for i in range(max(len(c) for c in calls))]
    headers, unit = [], ""
    for argument, unit_text, *_ in text["arguments"]:
        label, unit = header(argument, unit_text, unit)
        headers.append(label)
    return headers


# A call of ResistorParallel over a range of cells rather than listed
# arguments: the resistances, and what the note says.
RANGE_EXAMPLE = (["330", "470", "1000"], "参数为单元格区域：对左边三个单元格求并联")


def group_sheet(group, texts, registered, examples, raw, styles):
    """One topic group's sheet; answers the sheet, its column count and the
    row of each function's block."""
    sheet = Sheet(group["title"], styles)
    blocks, width = [], 0
    for name in group["functions"]:
        own = [x for x in examples if x["function"] == name]
        calls = [addin.call_arguments(x["formula"])[1] for x in own]
        arguments = argument_headers(name, texts[name], calls)
        results = result_headers(texts[name], [raw[x["formula"]] for x in own])
        blocks.append((name, own, calls, arguments, results))
        width = max(width, len(arguments) + len(results))
    note_column = width
    sheet.text(1, 0, group["title"], "title", span=width + 1)
    sheet.text(2, 0, group["intro"], span=width + 1)
    sheet.text(3, 0, USAGE, span=width + 1)
    r, rows = 5, {}
    for name, own, calls, arguments, results in blocks:
        rows[name] = r
        sheet.text(r, 0, name, "bold")
        sheet.text(r, 1, registered[name]["help"], span=width)
        text_result = texts[name]["result"][0].startswith("文本")
        for i, h in enumerate(arguments + results):
            sheet.text(r + 1, i, h, "bold", fill=True, right=i < len(arguments) or not text_result)
        sheet.text(r + 1, note_column, "说明", "bold", fill=True)
        r += 2
        rows_of_examples = [(x["formula"], a, x["note"]) for x, a in zip(own, calls)]
        if name == "ResistorParallel":
            rows_of_examples.append(("ResistorParallel(%s)" % ", ".join(RANGE_EXAMPLE[0]),
                                     RANGE_EXAMPLE[0], RANGE_EXAMPLE[1]))
        for formula, literals, note in rows_of_examples:
            count = len(arguments)
            for i, a in enumerate(literals):
                sheet.number(r, i, a)
            cells = ["%s%d" % (column(i), r) for i in range(len(literals))]
            if note == RANGE_EXAMPLE[1]:
                call = "_xll.%s(%s:%s)" % (name, cells[0], cells[-1])
            else:
                call = "_xll.%s(%s)" % (name, ",".join(cells))
            value = raw[formula]
            elements = addin.array_elements(value)
            first = "%s%d" % (column(count), r)
            if elements:
                last = "%s%d" % (column(count + len(elements) - 1), r)
                sheet.result(r, count, "TRANSPOSE(%s)" % call, elements[0], "%s:%s" % (first, last))
                for i, v in enumerate(elements[1:], 1):
                    sheet.array_element(r, count + i, v)
            else:
                sheet.result(r, count, call, value)
            sheet.text(r, note_column, note, wrap=True)
            r += 1
        r += 1
    return sheet, width + 1, rows


def contents_sheet(groups, registered, rows, version, extra, styles):
    sheet = Sheet(CONTENTS, styles, title_rows=4)
    sheet.text(1, 0, "Voltaryx 示例工作簿 目录", "title", span=3)
    sheet.text(2, 0, "版本 %s。点击工作表或函数名称转到相应位置；每个函数的参数单位见“%s”。"
               % (version, UNITS), span=3)
    sheet.text(4, 0, "工作表", "bold", fill=True)
    sheet.text(4, 1, "函数", "bold", fill=True)
    sheet.text(4, 2, "说明", "bold", fill=True)
    r = 5
    for group in groups:
        sheet.text(r, 0, group["title"], "link", link=sheet_link(group["title"]))
        for name in group["functions"]:
            sheet.text(r, 1, name, "link", link=sheet_link(group["title"], rows[name]))
            sheet.text(r, 2, registered[name]["help"], wrap=True)
            r += 1
    for title, description in extra:
        sheet.text(r, 0, title, "link", link=sheet_link(title))
        sheet.text(r, 2, description, wrap=True)
        r += 1
    return sheet, 3


def units_sheet(groups, texts, styles):
    sheet = Sheet(UNITS, styles, title_rows=4)
    sheet.text(1, 0, "单位一览：每个参数和结果的单位", "title", span=5)
    sheet.text(2, 0, sources.UNITS_NOTE, span=5)
    for i, h in enumerate(["函数", "参数", "单位", "取值", "含义"]):
        sheet.text(4, i, h, "bold", fill=True)
    for r, row in enumerate(sources.units(groups, texts), 5):
        sheet.text(r, 0, row[0], "bold")
        for i, cell in enumerate(row[1:], 1):
            sheet.text(r, i, cell, wrap=i >= 3)
    return sheet, 5


def write_workbook(voltaryx, out):
    groups, texts, examples = sources.load(HERE)
    names = [n for g in groups for n in g["functions"]]
    registered = addin.registrations(voltaryx, names)
    formulas = [x["formula"] for x in examples]
    formulas.append("ResistorParallel(%s)" % ", ".join(RANGE_EXAMPLE[0]))
    raw = dict(zip(formulas, addin.evaluate(voltaryx, formulas, raw=True)))
    for formula, value in raw.items():
        if value in ("#NUM!", "#DIV/0!"):
            raise ValueError("an example whose result a workbook cannot cache: " + formula)
    version = addin.version(voltaryx)

    styles = layout.Styles()
    topic_sheets, rows = [], {}
    for g in groups:
        sheet, columns, block_rows = group_sheet(g, texts, registered, examples, raw, styles)
        topic_sheets.append((sheet, columns))
        rows.update(block_rows)
    chain = workbook_chain.chain_sheet(voltaryx, Sheet, styles)
    extra = [(UNITS, "每个函数的参数和结果的单位与取值"), (chain[0].name, workbook_chain.SUMMARY)]
    sheets = ([contents_sheet(groups, registered, rows, version, extra, styles)] + topic_sheets
              + [units_sheet(groups, texts, styles), chain])
    for sheet, _ in sheets:
        if len(sheet.name) > 31 or re.search(r"[\[\]:*?/\\]", sheet.name):
            raise ValueError("not a sheet name: " + sheet.name)
    written = [(sheet.name,) + sheet.xml(columns) for sheet, columns in sheets]
    write_package(out, written, styles.xml())


def write_package(out, sheets, styles):
    """The workbook file from (name, sheet XML, print titles) of each sheet."""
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
        '</Relationships>' % (PACKAGE_RELS, layout.RELS, layout.RELS))
    quote = {'"': "&quot;"}
    workbook = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" xmlns:r="%s"><sheets>%s'
        '</sheets><definedNames>%s</definedNames><calcPr calcId="124519"/></workbook>'
        % (layout.MAIN, layout.RELS,
           "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(name, quote), i + 1, i + 1)
                   for i, (name, _, _) in enumerate(sheets)),
           "".join('<definedName name="_xlnm.Print_Titles" localSheetId="%d">%s</definedName>'
                   % (i, escape(titles)) for i, (_, _, titles) in enumerate(sheets))))
    workbook_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">%s'
        '<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/></Relationships>'
        % (PACKAGE_RELS, "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                                 % (i + 1, layout.RELS, i + 1) for i in range(len(sheets))),
           len(sheets) + 1, layout.RELS))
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
        add("xl/styles.xml", styles)
        for i, (_, xml, _) in enumerate(sheets):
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
