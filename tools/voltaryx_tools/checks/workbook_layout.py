"""Checks how the examples workbook reads and prints.

    python3 -m voltaryx_tools.checks.workbook_layout widths FILE.xlsx
        Every cell's shown text (numbers in their number formats) measured
        with real font metrics fits its column, or its merged columns; a
        wrapped text fits its row's height. Latin text is measured in the
        wider of DejaVu Sans and WenQuanYi Zen Hei (the fonts that stand in
        for Calibri on Linux are wider than Calibri), CJK text in WenQuanYi
        Zen Hei, both at 11 points (14 for titles) on a 96 dpi screen.
    python3 -m voltaryx_tools.checks.workbook_layout pages FILE.xlsx WORK_DIRECTORY
        LibreOffice prints the workbook to PDF: every sheet's pages are one
        page wide (each page starts with the sheet's title, the repeated
        first row, which a page to the right of another would lack), the
        footer names the sheet and counts the pages, and the page count of
        every sheet is reported.

    python3 -m voltaryx_tools.checks.workbook_layout links FILE.xlsx
        Every link of the contents sheet leads to a sheet of the workbook,
        to a row holding the function it names; every sheet is linked.

Exits 1 and names every problem.
"""

import os
import re
import shutil
import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

from PIL import ImageFont

from voltaryx_tools.checks.report import finish
from voltaryx_tools.workbooks import layout as workbook_layout
from voltaryx_tools.workbooks import sheets as xlsx_sheets

MAIN = "{%s}" % workbook_layout.MAIN
FONTS = {False: "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         True: "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
# A column of width w (in digits of Calibri 11, 7 pixels at 96 dpi) is
# 7 w pixels wide; LibreOffice and Excel keep about 2 pixels each side free.
DIGIT_PIXELS = 7.0
MARGIN_PIXELS = 4.0
INDENT_PIXELS = 10.0  # one level of indent
POINTS_PER_LINE = 14.5


class Measure:
    def __init__(self):
        self.fonts = {}

    def font(self, path, points):
        key = (path, points)
        if key not in self.fonts:
            self.fonts[key] = ImageFont.truetype(path, round(points * 96 / 72))
        return self.fonts[key]

    def character(self, character, bold, points):
        cjk = self.font(CJK_FONT, points).getlength(character)
        if unicodedata.east_asian_width(character) in ("W", "F"):
            return cjk * (1.05 if bold else 1.0)
        return max(cjk, self.font(FONTS[bold], points).getlength(character))

    def text(self, text, bold, points):
        return max(sum(self.character(c, bold, points) for c in line) for line in text.split("\n"))

    def lines(self, text, bold, points, pixels):
        count = 0
        for paragraph in text.split("\n"):
            used, count = 0.0, count + 1
            for c in paragraph:
                width = self.character(c, bold, points)
                if used + width > pixels:
                    count, used = count + 1, 0.0
                used += width
        return count


def column_index(letters):
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def column_widths(sheet):
    """The widths (in digits) the sheet gives its columns, by column index."""
    widths = {}
    for col in sheet.iter(MAIN + "col"):
        for i in range(int(col.get("min")) - 1, int(col.get("max"))):
            widths[i] = float(col.get("width"))
    return widths


def text_pixels(widths, first, span, indent):
    """The pixels a cell's text may take across `span` columns from column
    index `first` (of the sheet's widths, 8.43 where none is given), less
    the margins and the cell's indent."""
    pixels = sum(widths.get(i, 8.43) for i in range(first, first + span)) * DIGIT_PIXELS
    return pixels - (MARGIN_PIXELS + indent * INDENT_PIXELS)


def read_styles(z):
    styles = ET.fromstring(z.read("xl/styles.xml"))
    codes = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.iter(MAIN + "numFmt")}
    fonts = [(f.find(MAIN + "b") is not None, float(f.find(MAIN + "sz").get("val")))
             for f in styles.find(MAIN + "fonts")]
    formats = []
    for xf in styles.find(MAIN + "cellXfs"):
        alignment = xf.find(MAIN + "alignment")
        formats.append({"code": codes.get(int(xf.get("numFmtId")), "General"),
                        "bold": fonts[int(xf.get("fontId"))][0], "points": fonts[int(xf.get("fontId"))][1],
                        "wrap": alignment is not None and alignment.get("wrapText") == "1",
                        "indent": int(alignment.get("indent", 0)) if alignment is not None else 0})
    return formats


def sheets(path):
    """(name, worksheet element) in workbook order, and the cell formats."""
    with zipfile.ZipFile(path) as z:
        return xlsx_sheets.worksheets(z), read_styles(z)


def shown(cell, code):
    """The text a cell shows."""
    if cell.get("t") == "inlineStr":
        return "".join(cell.find(MAIN + "is").itertext())
    value = cell.find(MAIN + "v")
    if value is None:
        return ""
    if cell.get("t") in ("str", "e"):
        return value.text
    return workbook_layout.shown_number(float(value.text), code)


def check_widths(path):
    problems, measure = [], Measure()
    all_sheets, formats = sheets(path)
    for name, sheet in all_sheets:
        widths = column_widths(sheet)
        spans = {}
        for merge in sheet.iter(MAIN + "mergeCell"):
            first, last = [re.fullmatch(r"([A-Z]+)(\d+)", x).groups() for x in merge.get("ref").split(":")]
            spans[first[0] + first[1]] = column_index(last[0]) - column_index(first[0]) + 1
        for row in sheet.iter(MAIN + "row"):
            height = float(row.get("ht", 15))
            for cell in row.iter(MAIN + "c"):
                ref = cell.get("r")
                letters = re.match(r"[A-Z]+", ref).group(0)
                style = formats[int(cell.get("s", 0))]
                text = shown(cell, style["code"])
                if not text:
                    continue
                pixels = text_pixels(widths, column_index(letters), spans.get(ref, 1), style["indent"])
                if style["wrap"]:
                    lines = measure.lines(text, style["bold"], style["points"], pixels)
                    needed = lines * POINTS_PER_LINE * style["points"] / 11
                    if needed > height + 0.01:
                        problems.append("%s!%s: %r takes %d lines (%.0f pt) in a row of %.0f pt"
                                        % (name, ref, text, lines, needed, height))
                else:
                    width = measure.text(text, style["bold"], style["points"])
                    if width > pixels:
                        problems.append("%s!%s: %r is %.0f pixels wide in a column of %.0f"
                                        % (name, ref, text, width, pixels))
    return problems, "%d sheets" % len(all_sheets)


def pdf_pages(pdf):
    """Each page's words as (x, y, text), with the page height."""
    xml = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    pages = []
    for page in re.findall(r'<page width="[\d.]+" height="([\d.]+)">(.*?)</page>', xml, re.S):
        words = [(float(x), float(y), w) for x, y, w in
                 re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" [^>]*>([^<]*)</word>', page[1])]
        pages.append((float(page[0]), words))
    return pages


def check_pages(path, work):
    if not shutil.which("soffice") or not shutil.which("pdftotext"):
        return ["soffice and pdftotext (libreoffice-calc, poppler-utils) print the workbook"], ""
    os.makedirs(work, exist_ok=True)
    run = subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.abspath(os.path.join(work, "profile")),
                          "--headless", "--convert-to", "pdf", "--outdir", work, path],
                         capture_output=True, text=True)
    pdf = os.path.join(work, os.path.splitext(os.path.basename(path))[0] + ".pdf")
    if not os.path.isfile(pdf):
        return ["LibreOffice printed no PDF: %s %s" % (run.stdout, run.stderr)], ""
    all_sheets, _ = sheets(path)
    titles = {}
    for name, sheet in all_sheets:
        first = next(c for c in sheet.iter(MAIN + "c") if c.get("r") == "A1")
        titles[name] = "".join(first.find(MAIN + "is").itertext()).split(" ")[0]
    problems, counts = [], {}
    pages = pdf_pages(pdf)
    for number, (height, words) in enumerate(pages, 1):
        # The footer is the page's lowest line, below the bottom margin.
        footer = [w for x, y, w in words if y > height - 45]
        sheet = footer[0] if footer else None
        if sheet not in titles:
            problems.append("page %d: the footer %r names no sheet" % (number, footer))
            continue
        counts[sheet] = counts.get(sheet, 0) + 1
        if "第" not in footer or "%d" % number not in footer or "%d" % len(pages) not in footer:
            problems.append("page %d: the footer %r does not count the pages" % (number, footer))
        if not any(w == titles[sheet] for x, y, w in words if y < 0.2 * height):
            problems.append("page %d of %s does not start with the title %r: a page to the right of another"
                            % (number, sheet, titles[sheet]))
    missing = [name for name, _ in all_sheets if name not in counts]
    if missing:
        problems.append("sheets without a printed page: %s" % missing)
    report = ", ".join("%s %d" % (name, counts.get(name, 0)) for name, _ in all_sheets)
    return problems, "%d pages (%s)" % (len(pages), report)


def check_links(path):
    all_sheets, _ = sheets(path)
    by_name = dict(all_sheets)
    problems, linked = [], set()
    for name, sheet in all_sheets:
        for link in sheet.iter(MAIN + "hyperlink"):
            match = re.fullmatch(r"'((?:[^']|'')+)'!A(\d+)", link.get("location", ""))
            target = match and by_name.get(match.group(1).replace("''", "'"))
            if target is None:
                problems.append("%s!%s: a link to %r, not a sheet" % (name, link.get("ref"), link.get("location")))
                continue
            linked.add(match.group(1).replace("''", "'"))
            cell = [c for c in target.iter(MAIN + "c") if c.get("r") == "A" + match.group(2)]
            shown_there = "".join(cell[0].itertext()) if cell else ""
            if match.group(2) != "1" and shown_there != link.get("display"):
                problems.append("%s!%s: %r leads to a row showing %r" % (name, link.get("ref"), link.get("display"),
                                                                        shown_there))
    unlinked = [name for name, _ in all_sheets[1:] if name not in linked]
    if unlinked:
        problems.append("sheets the contents do not link: %s" % unlinked)
    return problems, "%d sheets" % len(all_sheets)


def main():
    what, path = sys.argv[1], sys.argv[2]
    if what == "pages":
        problems, subject = check_pages(path, sys.argv[3])
    else:
        problems, subject = {"widths": check_widths, "links": check_links}[what](path)
    return finish("check_workbook_layout " + what, subject, problems, "as laid out")


if __name__ == "__main__":
    sys.exit(main())
