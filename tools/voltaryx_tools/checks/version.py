"""Checks that everything naming the version names the project's version
(project() in CMakeLists.txt): the module's getVER through the tool, the
help's start page, the examples workbook's contents sheet, the companion
workbook and the install guide as the zip writes it.

Usage: python3 -m voltaryx_tools.checks.version SOURCE_FOLDER VERSION VOLTARYX HELP_INDEX.htm EXAMPLES.xlsx COMPANION.xlam
"""
import sys
import zipfile
from pathlib import Path

from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.checks.report import finish


def workbook_texts(path):
    with zipfile.ZipFile(path) as archive:
        return "".join(archive.read(n).decode("utf-8") for n in archive.namelist()
                       if n.startswith("xl/worksheets/"))


def main():
    source, version, voltaryx, index, examples, companion = sys.argv[1:7]
    from voltaryx_tools.packaging.make_zip import guide_bytes

    shown = {"getVER": addin.version(voltaryx)}
    wanted = "版本 " + version
    problems = [] if shown["getVER"] == version else ["getVER answers %r" % shown["getVER"]]
    for what, text in (("the help's start page", Path(index).read_text(encoding="utf-8")),
                       ("the examples workbook", workbook_texts(examples)),
                       ("the companion workbook", workbook_texts(companion))):
        if wanted not in text:
            problems.append("%s does not say %r" % (what, wanted))
    guide = guide_bytes(Path(source), version).decode("utf-8-sig")
    if "@VERSION@" in guide or "Voltaryx %s" % version not in guide:
        problems.append("the install guide does not name the version")
    return finish("check_version", "version %s" % version, problems, "named alike everywhere")


if __name__ == "__main__":
    sys.exit(main())
