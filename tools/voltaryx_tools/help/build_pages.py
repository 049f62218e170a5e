"""Writes the help file's pages into one folder: a start page, a page per
topic group, a page per registered help topic, the pictures, the style sheet,
and the tables that the help compiler turns into the table of contents, the
index, the context map and the file's settings (toc.tsv, index.tsv, map.tsv,
meta.tsv).

Every number on a page comes from the add-in: the examples are evaluated by
the voltaryx tool while the pages are written, and the function summaries,
argument lists, argument helps and topic numbers are what the add-in
registers.

The same sources give the pages served with the web add-in
(--platform web): the calls under the custom functions' namespace, and the
web's wording where the help file's speaks of the function wizard and array
formulas (platforms.py).

    python3 -m voltaryx_tools.help.build_pages --voltaryx PATH --out DIRECTORY [--platform chm|web]
"""

import argparse
import html
import os
import shutil

import re

from voltaryx_tools import SOURCE
from voltaryx_tools.catalogue import registrations as addin
from voltaryx_tools.help import capacitor_charts
from voltaryx_tools.help import circuits
from voltaryx_tools.help import design_page
from voltaryx_tools.help import pictures
from voltaryx_tools.help import platforms
from voltaryx_tools.help import sources

HERE = os.path.join(SOURCE, "help")
TITLE = "Voltaryx 帮助"

HEAD = """<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>{title}</title>
<link rel="stylesheet" type="text/css" href="style.css">
</head>
<body>
"""
TAIL = "</body>\n</html>\n"


def e(text):
    return html.escape(text, quote=True)


def page(path, title, body):
    with open(path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write(HEAD.format(title=e(title)) + body + TAIL)


def topic_page(topic):
    return "t%d.htm" % topic


class Links:
    """Where each function is described: its topic's page, and on a page
    shared by several functions its own anchor there. Turns every mention of
    a function in a text into a link to it."""

    def __init__(self, registered):
        self.names = sorted(registered, key=len, reverse=True)
        pages = [registered[n]["topic"] for n in registered]
        self.target = {n: topic_page(registered[n]["topic"]) +
                       ("#" + n if pages.count(registered[n]["topic"]) > 1 else "") for n in registered}
        self.pattern = re.compile(r"(?<![A-Za-z0-9_])(%s)(?![A-Za-z0-9_])" % "|".join(self.names))

    def anchor(self, name):
        return '<a href="%s">%s</a>' % (e(self.target[name]), e(name))

    def text(self, text, own=()):
        """The text escaped, with every function named in it but those of
        the page itself linked."""
        parts, last = [], 0
        for match in self.pattern.finditer(text):
            name = match.group(1)
            parts.append(e(text[last:match.start()]))
            parts.append(self.anchor(name) if name not in own else e(name))
            last = match.end()
        return "".join(parts) + e(text[last:])


def described_value(line):
    """An error or advice line 'VALUE：description' split into the value the
    cell shows and its description, or (None, line) for a plain remark."""
    value, colon, rest = line.partition("：")
    if colon and (value.startswith("#") or value.endswith("!") or value.endswith("！")):
        return value, rest
    return None, line


def function_section(name, text, registration, examples, results, multiple, links, own, where):
    def t(line):
        return links.text(where.text(line), own)
    parts = []
    heading = "h3" if multiple else "h2"
    if multiple:
        parts.append('<h2 id="%s">%s</h2>' % (e(name), e(name)))
    parts.append('<p class="summary">%s</p>' % e(registration["help"]))
    parts.append('<p class="syntax">=%s%s(%s)</p>'
                 % (e(where.prefix), e(name), e(", ".join(registration["arguments"]))))
    parts.append("<%s>用途</%s>" % (heading, heading))
    parts.extend('<p class="warning">%s</p>' % t(line) if line.startswith("安全：") else "<p>%s</p>" % t(line)
                 for line in text["purpose"])

    parts.append("<%s>计算公式（按此运算顺序）</%s>" % (heading, heading))
    steps = [line for line in text["formula"] if not line.startswith("注：")]
    parts.append('<ol class="formula">' + "".join("<li>%s</li>" % t(s) for s in steps) + "</ol>")
    parts.extend('<p class="note">%s</p>' % t(line) for line in text["formula"] if line.startswith("注："))
    parts.extend('<p class="textbook"><b>与教科书公式的差别：</b>%s</p>' % t(line) for line in text.get("textbook", []))

    parts.append("<%s>参数</%s>" % (heading, heading))
    parts.append("<table><tr><th>参数</th><th>单位</th><th>取值</th><th>含义</th><th>%s</th></tr>" % e(where.wizard_column))
    for (argument, unit, allowed, meaning), wizard in zip(text["arguments"], registration["argument_helps"]):
        parts.append("<tr><td><code>%s</code></td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>"
                     % (e(argument), e(unit), t(allowed), t(meaning), e(wizard)))
    parts.append("</table>")

    parts.append("<%s>结果</%s>" % (heading, heading))
    parts.extend("<p>%s</p>" % t(line) for line in text["result"])

    parts.append("<%s>错误值与提示</%s>" % (heading, heading))
    items = []
    for line in text["errors"]:
        value, description = described_value(line)
        items.append("<li>%s%s</li>" % ("<code>%s</code>：" % e(value) if value else "", t(description)))
    parts.append("<ul>" + "".join(items) + "</ul>")

    parts.append("<%s>示例</%s>" % (heading, heading))
    parts.append('<table class="examples"><tr><th>公式</th><th>结果</th><th>说明</th></tr>')
    for example in examples:
        parts.append('<tr><td><code class="formula">=%s</code></td><td class="number"><code class="result">%s'
                     '</code></td><td>%s</td></tr>'
                     % (e(where.formula(example["formula"])), e(results[example["formula"]]), t(example["note"])))
    parts.append("</table>")
    if any(addin.array_elements(results[x["formula"]]) for x in examples):
        parts.append('<p class="note">%s</p>' % e(where.array_note))

    for picture, caption in text["picture"]:
        parts.append('<div class="picture"><img src="%s" alt="%s"><p>%s</p></div>'
                     % (e(picture), e(caption), e(caption)))
    return "\n".join(parts) + "\n"


def nav(groups):
    links = "、".join('<a href="%s">%s</a>' % (e(g["page"]), e(g["title"])) for g in groups)
    return '<p class="nav"><a href="index.htm">首页</a> &gt; %s</p>\n' % links


def write_site(voltaryx, out, where):
    all_groups, texts, examples = sources.load(HERE)
    names = [n for g in all_groups for n in g["functions"]]
    where.set_names(names)
    registered = addin.registrations(voltaryx, names)
    for name in names:
        wanted = [row[0] for row in texts[name]["arguments"]]
        if name == "ResistorParallel":
            wanted = wanted[0].split(",")
        if wanted != registered[name]["arguments"]:
            raise ValueError("%s: the text's arguments %s are not the registered %s"
                             % (name, wanted, registered[name]["arguments"]))
    # A page for each help topic the grouped functions are registered with.
    topics = sorted(set(r["topic"] for r in registered.values()))

    formulas = [x["formula"] for x in examples] + pictures.FORMULAS + circuits.FORMULAS + capacitor_charts.FORMULAS
    results = dict(zip(formulas, addin.evaluate(voltaryx, formulas)))
    version = addin.version(voltaryx)

    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    shutil.copy(os.path.join(HERE, "style.css"), out)
    pictures.draw_all(out, results)
    circuits.draw_all(out, results)
    capacitor_charts.draw_all(out, results)

    links = Links(registered)
    related = sources.related(HERE, all_groups)
    for topic in topics:
        on_page = [n for n in names if registered[n]["topic"] == topic]
        multiple = len(on_page) > 1
        groups_on_page = [g for g in all_groups if any(n in g["functions"] for n in on_page)]
        body = nav(groups_on_page) + "<h1>%s</h1>\n" % e("、".join(on_page))
        if multiple:
            body += '<p class="jump">本页：%s</p>\n' % "　".join(
                '<a href="#%s">%s</a>（%s）' % (e(n), e(n), e(registered[n]["help"])) for n in on_page)
        for name in on_page:
            body += function_section(name, texts[name], registered[name],
                                     [x for x in examples if x["function"] == name], results, multiple,
                                     links, on_page, where)
            if multiple and name != on_page[-1]:
                body += "<hr>\n"
        see = [n for name in on_page for n in related[name] if n not in on_page]
        see = [n for i, n in enumerate(see) if n not in see[:i]]
        body += '<p class="seealso">另见：%s</p>\n' % "；".join(
            ["、".join(links.anchor(n) for n in see)] * bool(see)
            + ['<a href="az.htm">全部函数（A–Z）</a>', '<a href="units.htm">单位一览</a>'])
        page(os.path.join(out, topic_page(topic)), "、".join(on_page), body)

    for group in all_groups:
        rows = "".join('<tr><td>%s</td><td>%s</td></tr>' % (links.anchor(n), e(registered[n]["help"]))
                       for n in group["functions"])
        body = ('<p class="nav"><a href="index.htm">首页</a></p>\n<h1>%s</h1>\n<p>%s</p>\n'
                '<table><tr><th>函数</th><th>说明</th></tr>%s</table>\n'
                % (e(group["title"]), links.text(where.text(group["intro"])), rows))
        page(os.path.join(out, group["page"]), group["title"], body)

    group_of = {n: g for g in all_groups for n in g["functions"]}
    alphabetical = sorted(names, key=str.lower)
    rows = "".join('<tr><td>%s</td><td>%s</td><td><a href="%s">%s</a></td></tr>'
                   % (links.anchor(n), e(registered[n]["help"]), e(group_of[n]["page"]), e(group_of[n]["title"]))
                   for n in alphabetical)
    page(os.path.join(out, "az.htm"), "全部函数（A–Z）",
         '<p class="nav"><a href="index.htm">首页</a></p>\n<h1>全部函数（A–Z）</h1>\n'
         '<table><tr><th>函数</th><th>中文名称与说明</th><th>主题</th></tr>%s</table>\n' % rows)

    rows = "".join('<tr><td>%s</td><td><code>%s</code></td><td>%s</td><td>%s</td><td>%s</td></tr>'
                   % (links.anchor(n) if argument == sources.RESULT else "", e(argument), e(unit),
                      links.text(where.text(allowed)), links.text(where.text(meaning)))
                   for n, argument, unit, allowed, meaning in sources.units(all_groups, texts))
    page(os.path.join(out, "units.htm"), "单位一览",
         '<p class="nav"><a href="index.htm">首页</a></p>\n<h1>单位一览</h1>\n<p>%s</p>\n'
         '<table><tr><th>函数</th><th>参数</th><th>单位</th><th>取值</th><th>含义</th></tr>%s</table>\n'
         % (links.text(sources.UNITS_NOTE), rows))

    page(os.path.join(out, design_page.PAGE), "设计示例", design_page.body(voltaryx, links, where))

    listing = "".join('<h2><a href="%s">%s</a></h2>\n<p>%s</p>\n<p>%s</p>\n'
                      % (e(g["page"]), e(g["title"]), links.text(where.text(g["intro"])),
                         "　".join(links.anchor(n) for n in g["functions"]))
                      for g in all_groups)
    start = ("<h1>%s</h1>\n<p>%s</p>\n"
             "<p>示例工作簿 Voltaryx示例.xlsx 按主题列出同样的示例，参数在单元格中，可直接修改。</p>\n"
             '<p>按字母查找：<a href="az.htm">全部函数（A–Z）</a>　各参数的单位：<a href="units.htm">单位一览</a>'
             '　几个函数连用的算例：<a href="%s">设计示例</a></p>\n'
             "<p>版本 %s</p>\n%s" % (e(TITLE), e(where.start(len(names))), e(design_page.PAGE), e(version), listing))
    page(os.path.join(out, "index.htm"), TITLE, start)

    def table(name, lines):
        # The help compiler writes titles and index entries in the code page
        # of Simplified Chinese.
        for line in lines:
            str(line[1] if name == "toc.tsv" else line[0]).encode("gbk")
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write("".join("\t".join(str(cell) for cell in line) + "\n" for line in lines))

    toc = [(1, "Voltaryx 帮助首页", "index.htm")]
    for g in all_groups:
        toc.append((1, g["title"], g["page"]))
        toc.extend((2, n, links.target[n]) for n in g["functions"])
    toc += [(1, "全部函数（A–Z）", "az.htm"), (1, "单位一览", "units.htm"), (1, "设计示例", design_page.PAGE)]
    table("toc.tsv", toc)
    index = {}
    more = sources.keywords(HERE, names)
    for n in names:
        for keyword in [n] + texts[n]["keywords"] + more.get(n, []):
            if index.setdefault(keyword, links.target[n]) != links.target[n]:
                raise ValueError("index entry %s for two pages" % keyword)
    for g in all_groups:
        index.setdefault(g["title"], g["page"])
    index.setdefault("单位一览", "units.htm")
    index.setdefault("函数列表（A–Z）", "az.htm")
    index.setdefault("设计示例", design_page.PAGE)
    table("index.tsv", sorted(index.items(), key=lambda entry: entry[0].lower()))
    table("map.tsv", [(t, topic_page(t)) for t in topics])
    table("meta.tsv", [("title", TITLE), ("default", "index.htm")])
    unused = where.unused_rules()
    if unused:
        raise ValueError("the %s pages' wording rules %s match no text any more: "
                         "tools/voltaryx_tools/help/platforms.py needs the texts' new wording" % (where.name, unused))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--platform", choices=("chm", "web"), default="chm",
                        help="the help file's pages, or those served with the web add-in")
    arguments = parser.parse_args()
    write_site(arguments.voltaryx, arguments.out, platforms.of(arguments.platform))


if __name__ == "__main__":
    main()
