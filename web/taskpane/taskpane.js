// The task pane: every worksheet function by topic, with a search box; each
// entry shows the function's summary and arguments, links to its help page
// and inserts its worked example as a formula into the selected cell.
//
// functions.json (the custom functions' metadata) gives the names, helps
// and help links; taskpane.json the topic groups, each function's first
// worked example and the functions' namespace.

const statusLine = () => document.getElementById("status");

function show(message, isError = false) {
  const line = statusLine();
  line.textContent = message;
  line.classList.toggle("error", isError);
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  for (const child of children) node.append(child);
  return node;
}

// The formula a click inserts: the worked example's call under the name
// Excel knows the custom function by, or an empty call.
export function formulaOf(namespace, fn, example) {
  const call = example ? example.formula.trim() : `${fn.name}()`;
  const open = call.indexOf("(");
  return `=${namespace}.${fn.id}${call.slice(open)}`;
}

// Writes the formula into the selected cell (the top left one of a larger
// selection) and reports what happened; never throws.
export async function insertFormula(formula) {
  try {
    await Excel.run(async (context) => {
      const cell = context.workbook.getSelectedRange().getCell(0, 0);
      cell.formulas = [[formula]];
      await context.sync();
    });
    show(`已插入 ${formula}`);
  } catch (error) {
    show(`无法插入公式：${error?.message ?? error}`, true);
  }
}

function entry(namespace, fn, example) {
  const parameters = element("dl");
  for (const p of fn.parameters) {
    parameters.append(element("dt", {}, p.repeating ? `${p.name}1, ${p.name}2, …` : p.name),
                      element("dd", {}, p.description));
  }
  const formula = formulaOf(namespace, fn, example);
  const insert = element("button", { type: "button", class: "insert", title: formula }, "插入");
  insert.addEventListener("click", () => insertFormula(formula));
  const help = element("a", { class: "help", href: fn.helpUrl, target: "_blank", rel: "noopener" }, "帮助");
  const node = element("article", { "data-id": fn.id },
    element("h3", {}, fn.name),
    element("p", { class: "summary" }, fn.description),
    parameters,
    element("p", { class: "example" }, example ? `${formula} → ${example.result}` : formula),
    element("div", { class: "actions" }, insert, help));
  return node;
}

// The text a search looks in: name, summary, argument names and helps, and
// the topic's title, in lower case.
function searchText(fn, title) {
  return [fn.name, fn.id, fn.description, title, ...fn.parameters.flatMap((p) => [p.name, p.description])]
    .join("\n").toLowerCase();
}

// Shows the entries that hold every word of the query, and the groups that
// keep one; returns how many entries are shown.
export function filter(query) {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  let shown = 0;
  for (const section of document.querySelectorAll("#groups section")) {
    let inSection = 0;
    for (const article of section.querySelectorAll("article")) {
      const match = words.every((w) => article.dataset.search.includes(w));
      article.hidden = !match;
      if (match) inSection += 1;
    }
    section.hidden = inSection === 0;
    shown += inSection;
  }
  if (words.length === 0) show(`共 ${shown} 个函数`);
  else show(shown > 0 ? `找到 ${shown} 个函数` : "没有找到匹配的函数");
  return shown;
}

async function fetchJson(name) {
  const response = await fetch(new URL(name, document.baseURI));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return response.json();
}

async function start() {
  try {
    const [metadata, pane] = await Promise.all([fetchJson("functions.json"), fetchJson("taskpane.json")]);
    const byName = new Map(metadata.functions.map((fn) => [fn.name, fn]));
    const groups = document.getElementById("groups");
    for (const group of pane.groups) {
      const section = element("section", {}, element("h2", {}, group.title));
      for (const name of group.functions) {
        const fn = byName.get(name);
        if (!fn) continue;
        const node = entry(pane.namespace, fn, pane.examples[name]);
        node.dataset.search = searchText(fn, group.title);
        section.append(node);
      }
      groups.append(section);
    }
    const search = document.getElementById("search");
    search.addEventListener("input", () => filter(search.value));
    filter(search.value);
  } catch (error) {
    show(`无法读取函数列表：${error?.message ?? error}`, true);
  }
}

Office.onReady(start);
