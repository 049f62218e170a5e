"""Checks the web add-in's release zip: one folder named after the version
holding exactly the assembled site under site/, each file as assembled, the
module of the WebAssembly build, the manifest beside the site equal to the
site's own and of the zip's version, the address tool, the local server,
the examples workbook, and the guide in UTF-8 with a byte-order mark
and Windows line ends, giving the version and naming the files of the
folder's top level.

Usage: python3 -m voltaryx_tools.checks.web_zip SOURCE_FOLDER VERSION SITE_FOLDER WASM FILE.zip
"""
import json
import sys
import zipfile
from pathlib import Path

from voltaryx_tools.checks.report import finish
from voltaryx_tools.packaging.make_web_zip import ADDRESS_TOOL, EXAMPLES, GUIDE_NAME, SERVER

UTF8_NAME = 0x800
TOP_LEVEL = ["site/", "manifest.xml", "set_address.py", "serve.py", EXAMPLES, GUIDE_NAME]


def main():
    source, version, site, wasm, path = (Path(sys.argv[1]), sys.argv[2], Path(sys.argv[3]),
                                         Path(sys.argv[4]), Path(sys.argv[5]))
    problems = []
    folder = f"Voltaryx-web-{version}/"
    if path.name != f"Voltaryx-web-{version}.zip":
        problems.append(f"the zip is named {path.name}")
    site_files = {"site/" + p.relative_to(site).as_posix(): p for p in site.rglob("*") if p.is_file()}
    with zipfile.ZipFile(path) as archive:
        if archive.testzip() is not None:
            problems.append("a damaged member")
        infos = archive.infolist()
        names = [info.filename for info in infos]
        expected = sorted([folder + n for n in site_files] + [folder + n for n in TOP_LEVEL[1:]])
        if sorted(names) != expected:
            problems.append(f"extra {sorted(set(names) - set(expected))}, missing {sorted(set(expected) - set(names))}")
        for info in infos:
            if not info.filename.isascii() and not info.flag_bits & UTF8_NAME:
                problems.append(f"{info.filename}: the name is not marked as UTF-8")
        read = lambda name: archive.read(folder + name) if folder + name in names else None  # noqa: E731
        for name, file in site_files.items():
            if read(name) not in (None, file.read_bytes()):
                problems.append(f"{name} differs from the assembled site")
        if read("site/voltaryx.wasm") != wasm.read_bytes():
            problems.append("site/voltaryx.wasm is not the WebAssembly build's module")
        manifest = read("manifest.xml")
        if manifest != read("site/manifest.xml"):
            problems.append("manifest.xml differs from site/manifest.xml")
        if f"<Version>{version}</Version>".encode() not in (manifest or b""):
            problems.append(f"the manifest does not give the version {version}")
        for name, origin in (("serve.py", SERVER), ("set_address.py", ADDRESS_TOOL)):
            if read(name) != (source / origin).read_bytes():
                problems.append(f"{name} differs from {origin}")
        if read(EXAMPLES) != (source / "build" / "native" / EXAMPLES).read_bytes():
            problems.append(f"{EXAMPLES} is not the native build's examples workbook")
        metadata = read("site/functions.json")
        if metadata is None or len(json.loads(metadata)["functions"]) == 0:
            problems.append("site/functions.json lists no functions")
        guide = read(GUIDE_NAME) or b""
        if not guide.startswith(b"\xef\xbb\xbf"):
            problems.append(f"{GUIDE_NAME} has no byte-order mark")
        if guide.count(b"\n") != guide.count(b"\r\n") or guide.count(b"\r") != guide.count(b"\r\n"):
            problems.append(f"{GUIDE_NAME} has line ends other than CR LF")
        text = guide.decode("utf-8-sig")
        for needed in TOP_LEVEL + [version, "Voltaryx.xll", "Voltaryx64.xll", "EquivalentAddins",
                                   "Upload My Add-in", "com.microsoft.Excel/Data/Documents/wef",
                                   "python3 set_address.py https://", "=VOLTARYX.CR(1,1)",
                                   "Access-Control-Allow-Origin", "Integrated apps", "Trusted Add-in Catalogs"]:
            if needed not in text:
                problems.append(f"{GUIDE_NAME} does not mention {needed}")
    return finish("web_zip", f"{path} with {len(names)} files", problems, "as assembled")


if __name__ == "__main__":
    sys.exit(main())
