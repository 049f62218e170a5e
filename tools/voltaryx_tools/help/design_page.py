"""The help's design page: the chain of the examples workbook's sheet
设计示例, step by step with each step's formula over the cells of that
sheet and its value as the sheet shows it, and the design's assumptions."""

import html

from voltaryx_tools.workbooks import chain as workbook_chain

PAGE = "design.htm"


def e(text):
    return html.escape(text, quote=True)


def body(voltaryx, links, where):
    """The page's body; links turns the functions a text names into links,
    where gives the platform's wording and its calls' names."""
    rows = []
    for step, quantity, unit, note, ref, formula, raw in workbook_chain.chain(voltaryx):
        if formula:
            shown_formula = links.text(where.formula(formula.replace("_xll.", "")))
            how = '<br><code class="cell">%s =%s</code>' % (e(ref), shown_formula)
        else:
            how = '<br><code class="cell">%s</code>（输入）' % e(ref)
        rows.append('<tr><td>%s</td><td>%s</td><td class="number">%s</td><td>%s</td><td>%s%s</td></tr>'
                    % (e(step), e(quantity), e(workbook_chain.shown(raw)), e(unit),
                       links.text(where.text(note)), how))
    assumptions = "".join("<li>%s</li>" % links.text(where.text(a)) for a in workbook_chain.ASSUMPTIONS)
    if where.name == "chm":
        source = ("示例工作簿 Voltaryx示例.xlsx 的工作表“%s”就是这一计算：单元格列出每一步，值由加载项算出；"
                  "修改输入后各步随之重新计算。" % workbook_chain.NAME)
    else:
        source = "在一张工作表的D列按下面的单元格输入这些值和公式，即得到同样的计算；修改输入后各步随之重新计算。"
    return ('<p class="nav"><a href="index.htm">首页</a></p>\n<h1>%s</h1>\n<p>%s</p>\n'
            '<p>%s每行的说明下是该工作表中的单元格和它的公式。</p>\n'
            '<table><tr><th>步骤</th><th>量</th><th>值</th><th>单位</th><th>说明与公式</th></tr>'
            '%s</table>\n<h2>假定</h2>\n<ol>%s</ol>\n'
            % (e(workbook_chain.TITLE), links.text(where.text(workbook_chain.INTRODUCTION)), e(source),
               "".join(rows), assumptions))
