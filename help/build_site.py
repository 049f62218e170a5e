"""Writes the help file's pages into one folder: a start page, a page per
topic group, a page per help topic 101 to 136, the pictures, the style sheet,
and the tables that the help compiler turns into the table of contents, the
index, the context map and the file's settings (toc.tsv, index.tsv, map.tsv,
meta.tsv).

Every number on a page comes from the add-in: the examples are evaluated by
the voltaryx tool while the pages are written, and the function summaries,
argument lists, argument helps and topic numbers are what the add-in
registers.

    build_site.py --voltaryx PATH --out DIRECTORY
"""

import argparse
import html
import os
import shutil
import subprocess

import addin
import pictures
import sources

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Voltaryx 帮助"
TOPICS = range(101, 137)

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


def described_value(line):
    """An error or advice line 'VALUE：description' split into the value the
    cell shows and its description, or (None, line) for a plain remark."""
    value, colon, rest = line.partition("：")
    if colon and (value.startswith("#") or value.endswith("!") or value.endswith("！")):
        return value, rest
    return None, line


def function_section(name, text, registration, examples, results, multiple):
    parts = []
    heading = "h3" if multiple else "h2"
    if multiple:
        parts.append('<h2 id="%s">%s</h2>' % (e(name), e(name)))
    parts.append('<p class="summary">%s</p>' % e(registration["help"]))
    parts.append('<p class="syntax">=%s(%s)</p>' % (e(name), e(", ".join(registration["arguments"]))))
    parts.append("<%s>用途</%s>" % (heading, heading))
    parts.extend("<p>%s</p>" % e(line) for line in text["purpose"])

    parts.append("<%s>计算公式（按此运算顺序）</%s>" % (heading, heading))
    steps = [line for line in text["formula"] if not line.startswith("注：")]
    parts.append('<ol class="formula">' + "".join("<li>%s</li>" % e(s) for s in steps) + "</ol>")
    parts.extend('<p class="note">%s</p>' % e(line) for line in text["formula"] if line.startswith("注："))

    parts.append("<%s>参数</%s>" % (heading, heading))
    parts.append("<table><tr><th>参数</th><th>单位</th><th>取值</th><th>函数向导中的说明</th></tr>")
    for (argument, unit, allowed), wizard in zip(text["arguments"], registration["argument_helps"]):
        parts.append("<tr><td><code>%s</code></td><td>%s</td><td>%s</td><td>%s</td></tr>"
                     % (e(argument), e(unit), e(allowed), e(wizard)))
    parts.append("</table>")

    parts.append("<%s>结果</%s>" % (heading, heading))
    parts.extend("<p>%s</p>" % e(line) for line in text["result"])

    parts.append("<%s>错误值与提示</%s>" % (heading, heading))
    items = []
    for line in text["errors"]:
        value, description = described_value(line)
        items.append("<li>%s%s</li>" % ("<code>%s</code>：" % e(value) if value else "", e(description)))
    parts.append("<ul>" + "".join(items) + "</ul>")

    parts.append("<%s>示例</%s>" % (heading, heading))
    parts.append('<table class="examples"><tr><th>公式</th><th>结果</th><th>说明</th></tr>')
    for example in examples:
        parts.append('<tr><td><code class="formula">=%s</code></td><td class="number"><code class="result">%s'
                     '</code></td><td>%s</td></tr>'
                     % (e(example["formula"]), e(results[example["formula"]]), e(example["note"])))
    parts.append("</table>")
    if any(addin.array_elements(results[x["formula"]]) for x in examples):
        parts.append('<p class="note">数组结果按单元格的显示写在花括号中，以分号分隔，自上而下排列。</p>')

    for picture, caption in text["picture"]:
        parts.append('<div class="picture"><img src="%s" alt="%s"><p>%s</p></div>'
                     % (e(picture), e(caption), e(caption)))
    return "\n".join(parts) + "\n"


def nav(groups):
    links = "、".join('<a href="%s">%s</a>' % (e(g["page"]), e(g["title"])) for g in groups)
    return '<p class="nav"><a href="index.htm">首页</a> &gt; %s</p>\n' % links


def write_site(voltaryx, out):
    all_groups, texts, examples = sources.load(HERE)
    names = [n for g in all_groups for n in g["functions"]]
    registered = addin.registrations(voltaryx, names)
    for name in names:
        wanted = [row[0] for row in texts[name]["arguments"]]
        if name == "ResistorParallel":
            wanted = wanted[0].split(",")
        if wanted != registered[name]["arguments"]:
            raise ValueError("%s: the text's arguments %s are not the registered %s"
                             % (name, wanted, registered[name]["arguments"]))
    if sorted(set(r["topic"] for r in registered.values())) != list(TOPICS):
        raise ValueError("the registered help topics are not 101 to 136")

    formulas = [x["formula"] for x in examples] + pictures.FORMULAS
    results = dict(zip(formulas, addin.evaluate(voltaryx, formulas)))
    version = subprocess.run([voltaryx, "--version"], capture_output=True, text=True,
                             encoding="utf-8", check=True).stdout.strip()

    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    shutil.copy(os.path.join(HERE, "style.css"), out)
    pictures.draw_all(out, results)

    group_of = {n: g for g in all_groups for n in g["functions"]}
    for topic in TOPICS:
        on_page = [n for n in names if registered[n]["topic"] == topic]
        multiple = len(on_page) > 1
        groups_on_page = [g for g in all_groups if any(n in g["functions"] for n in on_page)]
        body = nav(groups_on_page) + "<h1>%s</h1>\n" % e("、".join(on_page))
        for name in on_page:
            body += function_section(name, texts[name], registered[name],
                                     [x for x in examples if x["function"] == name], results, multiple)
            if multiple and name != on_page[-1]:
                body += "<hr>\n"
        page(os.path.join(out, topic_page(topic)), "、".join(on_page), body)

    for group in all_groups:
        rows = "".join('<tr><td><a href="%s">%s</a></td><td>%s</td></tr>'
                       % (topic_page(registered[n]["topic"]), e(n), e(registered[n]["help"]))
                       for n in group["functions"])
        body = ('<p class="nav"><a href="index.htm">首页</a></p>\n<h1>%s</h1>\n<p>%s</p>\n'
                '<table><tr><th>函数</th><th>说明</th></tr>%s</table>\n'
                % (e(group["title"]), e(group["intro"]), rows))
        page(os.path.join(out, group["page"]), group["title"], body)

    listing = "".join('<h2><a href="%s">%s</a></h2>\n<p>%s</p>\n<p>%s</p>\n'
                      % (e(g["page"]), e(g["title"]), e(g["intro"]),
                         "　".join('<a href="%s">%s</a>' % (topic_page(registered[n]["topic"]), e(n))
                                  for n in g["functions"]))
                      for g in all_groups)
    start = ("<h1>%s</h1>\n<p>Voltaryx 是 Excel 加载项，为电气与电子工程师提供 %d 个工作表函数，"
             "在函数向导的“VoltaryxXLL”类别中。每个函数的页面说明其用途、按运算顺序的计算公式、"
             "参数的单位和取值、结果的单位、错误值和提示文本，以及由加载项本身计算的示例。"
             "在函数向导中点击“有关该函数的帮助”即打开对应的页面。</p>\n"
             "<p>示例工作簿 Voltaryx示例.xlsx 按主题列出同样的示例，参数在单元格中，可直接修改。</p>\n"
             "<p>版本 %s</p>\n%s" % (e(TITLE), len(names), e(version), listing))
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
        toc.extend((2, n, topic_page(registered[n]["topic"])) for n in g["functions"])
    table("toc.tsv", toc)
    index = {}
    for n in names:
        for keyword in [n] + texts[n]["keywords"]:
            if index.setdefault(keyword, topic_page(registered[n]["topic"])) != topic_page(registered[n]["topic"]):
                raise ValueError("index entry %s for two pages" % keyword)
    for g in all_groups:
        index.setdefault(g["title"], g["page"])
    table("index.tsv", sorted(index.items(), key=lambda entry: entry[0].lower()))
    table("map.tsv", [(t, topic_page(t)) for t in TOPICS])
    table("meta.tsv", [("title", TITLE), ("default", "index.htm")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--voltaryx", required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    write_site(arguments.voltaryx, arguments.out)


if __name__ == "__main__":
    main()
