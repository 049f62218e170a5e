"""Writes a stand-in help site for testing the help-file container: one page
per help topic naming its functions, a start page, a picture, and the four
tables in the layout the help-file writer reads.

Usage: make_fixture_site.py VOLTARYX SITE_FOLDER
"""
import struct
import sys
import zlib
from pathlib import Path

from catalogue_topics import topics


def png(width, height):
    """A small grey picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\x80" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def page(title, body):
    return ("<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
            f"<title>{title}</title></head><body><h1>{title}</h1>{body}</body></html>\n")


def main():
    voltaryx, site = sys.argv[1], Path(sys.argv[2])
    site.mkdir(parents=True, exist_ok=True)
    (site / "img").mkdir(exist_ok=True)
    (site / "img" / "grey.png").write_bytes(png(4, 4))
    toc = ["1\t电路计算函数\tindex.htm"]
    index, mapping = [], []
    for topic, names in sorted(topics(voltaryx).items()):
        name = f"t{topic}.htm"
        (site / name).write_text(page("、".join(names), "<p>主题 %d</p><img src=\"img/grey.png\">" % topic),
                                 encoding="utf-8")
        mapping.append(f"{topic}\t{name}")
        for function in names:
            toc.append(f"2\t{function}\t{name}")
            index.append(f"{function}\t{name}")
    (site / "index.htm").write_text(page("Voltaryx帮助", "<p>电气工程计算函数</p>"), encoding="utf-8")
    (site / "meta.tsv").write_text("title\tVoltaryx帮助\ndefault\tindex.htm\n", encoding="utf-8")
    for table, rows in (("toc.tsv", toc), ("index.tsv", index), ("map.tsv", mapping)):
        (site / table).write_text("\n".join(rows) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
