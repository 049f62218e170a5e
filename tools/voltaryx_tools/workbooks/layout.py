"""The examples workbook's layout: cell styles, the text a cell shows
(every number in Excel's General format), column widths from the widest shown text, and the
page setup of a printed sheet.

Widths are in Excel's column units (the width of a digit of the default
font). A CJK character is counted as a little more than two digits and a
Latin letter as a little more than one, so that the text also fits in the
wider fonts that stand in for Calibri where it is missing (LibreOffice on
Linux).
"""

import math
import re
import unicodedata

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
LINE_HEIGHT = 15.0  # points, one line of the 11-point font
PADDING = 2.0
WIDEST_TEXT_COLUMN = 36.0
INDENT_UNITS = 1.5  # one level of indent
TITLE_HEIGHT = 22.0


def character_units(character, bold=False):
    """Conservative width of one character in column units."""
    # Ambiguous characters (μ, Ω, ℃, θ, ×) are as wide as CJK in a CJK font.
    if unicodedata.east_asian_width(character) in ("W", "F", "A"):
        units = 2.25
    elif character in "MWmw@%":
        units = 1.6
    elif character in "il.,;:!|'()[]{} ":
        units = 0.7
    else:
        units = 1.35
    return units * (1.1 if bold else 1.0)


def text_units(text, bold=False):
    """Width of the widest line of a text."""
    return max(sum(character_units(c, bold) for c in line) for line in text.split("\n"))


# Excel's General format shows a number in at most this many characters
# (sign, point and exponent included) when the column is wide enough, and
# rounds it to what fits in a narrower one. Results are shown in General in
# columns wide enough for WIDEST_GENERAL: at least 5 significant digits of
# any double, whatever the inputs.
GENERAL_CHARACTERS = 11
WIDEST_GENERAL = "-0.000888889"


def _fixed(value, characters):
    """value in plain notation in at most `characters` characters, trailing
    zeros dropped, or None when its integer part does not fit."""
    integer = "%.0f" % abs(value)
    sign = "-" if value < 0 else ""
    room = characters - len(sign) - len(integer) - 1
    if room < 0:
        return None if len(sign) + len(integer) > characters else sign + integer
    text = ("%.*f" % (room, value)).rstrip("0").rstrip(".") if room else "%.0f" % value
    if len(text.lstrip("-")) > characters - len(sign):  # rounding carried into a new digit
        text = ("%.*f" % (max(room - 1, 0), value)).rstrip("0").rstrip(".")
    return text


def _scientific(value, characters):
    """value as d.ddddE+xx in at most `characters` characters."""
    for decimals in range(characters, -1, -1):
        mantissa, exponent = ("%.*E" % (decimals, value)).split("E")
        if "." in mantissa:
            mantissa = mantissa.rstrip("0").rstrip(".")
        text = "%sE%s%02d" % (mantissa, exponent[0], abs(int(exponent)))
        if len(text) <= characters:
            return text
    return None


def significant_digits(text):
    """Digits of a shown number's mantissa from the first non-zero one on."""
    digits = re.sub(r"[^0-9]", "", re.split("[Ee]", text)[0]).lstrip("0")
    return max(len(digits), 1)


def general_text(value, characters=GENERAL_CHARACTERS):
    """What Excel's General format shows of a double in a column holding
    `characters` characters: plain notation, or scientific where that keeps
    more significant digits (very small and very large numbers)."""
    if value == 0:
        return "0"
    fixed, scientific = _fixed(value, characters), _scientific(value, characters)
    if fixed is None or float(fixed) == 0:
        return scientific
    if scientific and significant_digits(scientific) > significant_digits(fixed):
        return scientific
    return fixed


def agrees(shown, value, digits):
    """Whether a shown number is the value to at least `digits` significant
    digits (within half a unit of the digits-th)."""
    if value == 0 or not math.isfinite(value):
        return float(shown) == value
    unit = 10.0 ** (math.floor(math.log10(abs(value))) - digits + 1)
    return abs(float(shown) - value) <= 0.5 * unit * (1 + 1e-12)


def shown_number(value, code="General"):
    """The text a number shows in its cell's format: General as Excel shows
    it in a column wide enough for GENERAL_CHARACTERS characters (the
    workbook's only format), or a fixed-decimal or scientific code (0.000,
    0.00E+00) as other workbooks use them."""
    if code == "General":
        return general_text(value)
    fixed = re.fullmatch(r"0(?:\.(0+))?", code)
    if fixed:
        return "%.*f" % (len(fixed.group(1) or ""), value)
    scientific = re.fullmatch(r"0(?:\.(0+))?E\+00", code)
    if scientific:
        mantissa, exponent = ("%.*E" % (len(scientific.group(1) or ""), value)).split("E")
        return "%sE%s%02d" % (mantissa, exponent[0], abs(int(exponent)))
    raise ValueError("a number format this check does not know: " + code)


class Styles:
    """The workbook's cell formats, each made once: a font (plain, bold,
    title, link), a fill, wrapping, and right alignment one indent in from
    the column's right edge (numbers and their headers, kept clear of the
    text in the next column)."""

    FONTS = ['<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>',
             '<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font>',
             '<font><b/><sz val="14"/><name val="Calibri"/><family val="2"/></font>',
             '<font><u/><sz val="11"/><color rgb="FF0563C1"/><name val="Calibri"/><family val="2"/></font>']
    FONT = {"plain": 0, "bold": 1, "title": 2, "link": 3}

    def __init__(self):
        self.cells = [(0, 0, False, False)]

    def get(self, font="plain", fill=False, wrap=False, right=False):
        key = (self.FONT[font], 2 if fill else 0, wrap, right)
        if key not in self.cells:
            self.cells.append(key)
        return self.cells.index(key)

    def xml(self):
        xfs = "".join(
            '<xf numFmtId="0" fontId="%d" fillId="%d" borderId="0" xfId="0" applyNumberFormat="1" '
            'applyFont="1" applyFill="1" applyAlignment="1"><alignment%s vertical="top"%s/></xf>'
            % (f, fill, ' horizontal="right" indent="1"' if right else "", ' wrapText="1"' if wrap else "")
            for f, fill, wrap, right in self.cells)
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="%s">'
                '<fonts count="%d">%s</fonts>'
                '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill '
                'patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFDDEBF7"/>'
                '<bgColor indexed="64"/></patternFill></fill></fills>'
                '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
                '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
                '<cellXfs count="%d">%s</cellXfs>'
                '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
                '</styleSheet>' % (MAIN, len(self.FONTS), "".join(self.FONTS),
                                   len(self.cells), xfs))


def column_widths(cells, columns):
    """Width of each of the first `columns` columns: its widest shown text
    that neither spans columns nor wraps, at least 8; a column of
    wrapped text is as wide as its widest text up to WIDEST_TEXT_COLUMN; a
    column of results as wide as the widest number General shows."""
    widths = [8.0] * columns
    for cell in cells:
        if cell.get("span", 1) == 1 and cell["shown"]:
            units = text_units(cell["shown"], cell.get("bold", False)) + PADDING
            if cell.get("right"):
                units += INDENT_UNITS
            if cell.get("result"):
                units = max(units, text_units(WIDEST_GENERAL) + PADDING + INDENT_UNITS)
            if cell.get("wrap"):
                units = min(units, WIDEST_TEXT_COLUMN)
            widths[cell["column"]] = max(widths[cell["column"]], math.ceil(units))
    return widths


def wrapped_lines(text, width, bold=False):
    """Lines that a wrapped text takes in a width (in column units),
    breaking anywhere as CJK text does."""
    lines = 0
    for paragraph in text.split("\n"):
        used, lines = 0.0, lines + 1
        for character in paragraph:
            units = character_units(character, bold)
            if used + units > width - PADDING:
                lines, used = lines + 1, 0.0
            used += units
    return lines


def row_heights(cells, widths):
    """Height of each row holding wrapped text: enough lines for its
    longest wrapped cell."""
    heights = {}
    for cell in cells:
        if cell.get("title"):
            heights[cell["row"]] = max(heights.get(cell["row"], LINE_HEIGHT), TITLE_HEIGHT)
        if cell.get("wrap"):
            width = sum(widths[cell["column"]:cell["column"] + cell.get("span", 1)])
            lines = wrapped_lines(cell["shown"], width, cell.get("bold", False))
            heights[cell["row"]] = max(heights.get(cell["row"], LINE_HEIGHT), lines * LINE_HEIGHT)
    return heights


def page_setup(sheet_name, title_rows):
    """Printed landscape on A4, one page wide, the title rows on every page,
    the sheet's name and the page number in the footer. Returns the XML
    after the sheet's data and the print-titles defined name."""
    footer = "&amp;L&amp;A&amp;R第 &amp;P 页，共 &amp;N 页"
    tail = ('<printOptions horizontalCentered="1"/>'
            '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
            '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
            '<headerFooter><oddFooter>%s</oddFooter></headerFooter>' % footer)
    titles = "'%s'!$1:$%d" % (sheet_name.replace("'", "''"), title_rows)
    return tail, titles
