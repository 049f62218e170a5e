// The task pane's calculator in headless Chromium (taskpane_page.mjs):
// every function's worked example, and a table of arguments as a user types
// them (numbers, full-width digits, omitted arguments, more resistors,
// cell and range references, a cell that changes, a sheet that does not
// exist, input that is no argument), each result compared with the command-line tool: the shown
// text exactly, each number's double bit for bit (the tool's --raw, over a
// CSV of the same cells for references); then the formula the insert
// button writes, and refused input that writes nothing.
//
//   node taskpane_calc.mjs VOLTARYX SITE_FOLDER [SCREENSHOT.png]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { nativeAnswers } from "./native_results.mjs";
import { bitsOf } from "./raw_results.mjs";
import { failureList, openEntry, typeArguments, withTaskpane } from "./taskpane_page.mjs";

const [voltaryx, site, screenshot] = process.argv.slice(2);
const metadata = JSON.parse(readFileSync(join(site, "functions.json"), "utf8"));
const pane = JSON.parse(readFileSync(join(site, "taskpane.json"), "utf8"));
const { failures, expect, finish } = failureList("taskpane_calc");

// The active sheet's cells, rows from A1: a number, a text, an error value
// as { error }, or null for an empty cell.
const SHEET = [
  [220, 50, 10, 250, 1],
  [100, null, 330, { error: "#N/A" }, "5"],
  [0.47, 1, "abc", true, null],
];
// Another sheet, named as a user might.
const OTHER_SHEET = { name: "数据 2", cells: { A1: 4.7 } };

// Function id, texts typed into its fields in order (the rest keep the
// example), the formula the tool evaluates for the same result (over the
// cells above), and the formula the pane shows and inserts.
const CASES = [
  ["GETCIN", ["198", "50", "11.7647058823529", "250", "1"], "GetCin(198, 50, 11.7647058823529, 250, 1)",
   "=VOLTARYX.GETCIN(198, 50, 11.7647058823529, 250, 1)"],
  ["GETCIN", ["８５", "50", "5", " 80 ", "0"], "GetCin(85, 50, 5, 80, 0)", "=VOLTARYX.GETCIN(85, 50, 5, 80, 0)"],
  ["GETCIN", ["220", "", "10", "250", "1"], "GetCin(220, , 10, 250, 1)", "=VOLTARYX.GETCIN(220, , 10, 250, 1)"],
  ["CR", ["0", "50"], "CR(0, 50)", "=VOLTARYX.CR(0, 50)"],
  ["CR", ["1e-3", "TRUE"], "CR(1e-3, TRUE)", "=VOLTARYX.CR(1e-3, TRUE)"],
  ["SKINDEPTH", ["100", "100"], "SkinDepth(100, 100)", "=VOLTARYX.SKINDEPTH(100, 100)"],
  ["SKINDEPTH", ["0", "20"], "SkinDepth(0, 20)", "=VOLTARYX.SKINDEPTH(0, 20)"],
  ["RCTTS", ["10", "20", "30"], "RCTTS(10, 20, 30)", "=VOLTARYX.RCTTS(10, 20, 30)"],
  ["ECLIFETIME", ["105", "2000", "65", "1.2", "0.8"], "ECLifeTime(105, 2000, 65, 1.2, 0.8)",
   "=VOLTARYX.ECLIFETIME(105, 2000, 65, 1.2, 0.8)"],
  ["RESISTORPARALLEL", ["100", "220", "330"], "ResistorParallel(100, 220, 330)",
   "=VOLTARYX.RESISTORPARALLEL(100, 220, 330)"],
  // Cell references, read from the workbook.
  ["GETCIN", ["A1", "b1", "$C$1", "D$1", "E1"], "GetCin(A1, B1, C1, D1, E1)",
   "=VOLTARYX.GETCIN(A1, B1, $C$1, D$1, E1)"],
  ["CR", ["A3", "B3"], "CR(A3, B3)", "=VOLTARYX.CR(A3, B3)"],
  ["CR", ["E2", "1"], "CR(E2, 1)", "=VOLTARYX.CR(E2, 1)"],
  ["CR", ["B2", "1"], "CR(B2, 1)", "=VOLTARYX.CR(B2, 1)"],
  ["CR", ["C3", "1"], "CR(C3, 1)", "=VOLTARYX.CR(C3, 1)"],
  ["CR", ["D3", "D2"], "CR(D3, D2)", "=VOLTARYX.CR(D3, D2)"],
  ["RESISTORPARALLEL", ["A2:C2", ""], "ResistorParallel(A2:C2)", "=VOLTARYX.RESISTORPARALLEL(A2:C2)"],
  ["RESISTORPARALLEL", ["A2:D2", ""], "ResistorParallel(A2:D2)", "=VOLTARYX.RESISTORPARALLEL(A2:D2)"],
  ["RESISTORPARALLEL", ["A1:B3", "47"], "ResistorParallel(A1:B3, 47)", "=VOLTARYX.RESISTORPARALLEL(A1:B3, 47)"],
  ["CR", [`'${OTHER_SHEET.name}'!a1`, "1"], "CR(4.7, 1)", `=VOLTARYX.CR('${OTHER_SHEET.name}'!A1, 1)`],
];
// Typed texts that are no argument: the field's message, nothing computed
// or inserted.
const REFUSED = [
  ["CR", ["abc", "1"], "应为数值或单元格引用（如 A1）"],
  ["CR", ["1,5", "1"], "应为数值或单元格引用（如 A1）"],
  ["CR", ["A1:A2", "1"], "此参数只取一个单元格"],
  ["CR", ["XFE1", "1"], "应为数值或单元格引用（如 A1）"],
  ["CR", ["1e999", "1"], "数值超出范围"],
  ["RESISTORPARALLEL", ["A1:C1048576"], "区域超过 2097152 个单元格"],
  ["GETCIN", ["=1+1"], "应为数值或单元格引用（如 A1）"],
];

const csvCell = (v) => (v === null ? "" : typeof v === "string" ? `"${v.replace(/"/g, '""')}"`
  : typeof v === "object" ? v.error : typeof v === "boolean" ? (v ? "TRUE" : "FALSE") : String(v));
const stubCells = () => {
  const cells = {};
  SHEET.forEach((row, r) => row.forEach((v, c) => {
    if (v !== null) cells[String.fromCharCode(65 + c) + (r + 1)] = typeof v === "object" ? v.error : v;
  }));
  return cells;
};

// The tool's answers for the formulas over the cells above: shown texts and
// raw doubles.
const toolAnswers = (formulas) =>
  nativeAnswers(voltaryx, formulas, SHEET.map((row) => row.map(csvCell).join(",")).join("\n") + "\n");
const bits = (text) => bitsOf(Number(text));
const elements = (text) => (text.startsWith("{") ? text.slice(1, -1).split(";") : [text]);

// What the pane shows for an entry: the text as the tool prints it ({a;b;c}
// for a column) and the exact numbers.
async function paneResult(page, id) {
  return page.evaluate((i) => {
    const spans = [...document.querySelectorAll(`article[data-id="${i}"] output .value`)];
    const texts = spans.map((s) => s.textContent);
    return { shown: spans.length > 1 ? `{${texts.join(";")}}` : texts[0] ?? "",
             values: spans.map((s) => s.dataset.value ?? null),
             formula: document.querySelector(`article[data-id="${i}"] .formula code`).textContent,
             note: document.querySelector(`article[data-id="${i}"] .result-note`).textContent };
  }, id);
}

function compareResult(where, seen, shown, raw) {
  expect(seen.shown === shown, `${where}: the pane shows ${seen.shown}, the tool ${shown}`);
  elements(raw).forEach((r, k) => {
    const value = seen.values[k];
    // Error values and texts are compared as shown.
    if (/^#/.test(r) || Number.isNaN(Number(r))) expect(value === null, `${where}: element ${k} is ${value}, the tool ${r}`);
    else expect(value !== null && bits(value) === bits(r), `${where}: element ${k} is ${value}, the tool ${r}`);
  });
}

const examples = metadata.functions.map((fn) => [fn.id, `${fn.name}(${pane.functions[fn.name].example.join(", ")})`]);
// The last formula: the cells' result after C1 has changed to 20.
const answers = toolAnswers([...examples.map(([, f]) => f), ...CASES.map(([, , f]) => f), "GetCin(220, 50, 20, 250, 1)"]);

await withTaskpane(site, failures, async (page) => {
  await page.evaluate(([cells, other]) => {
    officeStub.sheets.Sheet1 = cells;
    officeStub.sheets[other.name] = other.cells;
  }, [stubCells(), OTHER_SHEET]);

  for (const [k, [id, formula]] of examples.entries()) {
    await openEntry(page, id);
    compareResult(`example ${formula}`, await paneResult(page, id), answers.shown[k], answers.raw[k]);
  }
  if (screenshot) {
    await page.fill("#search", "GetCin");
    await openEntry(page, "GETCIN");
    await page.locator('article[data-id="GETCIN"]').scrollIntoViewIfNeeded();
    await page.screenshot({ path: screenshot });
    await page.fill("#search", "");
  }

  for (const [k, [id, typed, formula, inserted]] of CASES.entries()) {
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll("article").length > 0);
    await page.evaluate(([cells, other]) => {
      officeStub.sheets.Sheet1 = cells;
      officeStub.sheets[other.name] = other.cells;
    }, [stubCells(), OTHER_SHEET]);
    await openEntry(page, id);
    await typeArguments(page, id, typed);
    const seen = await paneResult(page, id);
    const n = examples.length + k;
    compareResult(`${formula}`, seen, answers.shown[n], answers.raw[n]);
    expect(seen.formula === inserted, `${formula}: the pane's formula is ${seen.formula}`);
    if (seen.shown.startsWith("#") && pane.functions[metadata.functions.find((f) => f.id === id).name].errors[seen.shown]) {
      expect(seen.note !== "", `${formula}: ${seen.shown} without the help's words on it`);
    }
    await page.evaluate(() => { officeStub.selection.formulas = [[""]]; });
    await page.click(`article[data-id="${id}"] button.insert`);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("已插入"));
    const written = await page.evaluate(() => officeStub.selection.formulas[0][0]);
    expect(written === inserted, `${formula}: insert wrote ${written}`);
  }

  // A cell read by an opened entry changes: the result follows.
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll("article").length > 0);
  await page.evaluate((cells) => { officeStub.sheets.Sheet1 = cells; }, stubCells());
  await openEntry(page, "GETCIN");
  await typeArguments(page, "GETCIN", ["A1", "B1", "C1", "D1", "E1"]);
  const before = await page.getAttribute('article[data-id="GETCIN"]', "data-computed");
  await page.evaluate(() => officeStub.setCell("Sheet1", "C1", 20));
  await page.waitForFunction((b) => document.querySelector('article[data-id="GETCIN"]').dataset.computed !== b, before);
  compareResult("GetCin(A1, B1, C1, D1, E1) after C1 = 20", await paneResult(page, "GETCIN"),
                answers.shown[answers.shown.length - 1], answers.raw[answers.raw.length - 1]);

  // A sheet that is not there: no result, the reason, and no page error.
  await openEntry(page, "CR");
  await typeArguments(page, "CR", ["Sheet9!A1", "1"]);
  const missing = await paneResult(page, "CR");
  expect(missing.shown === "—" && missing.note.startsWith("无法读取单元格："),
         `a missing sheet shows ${missing.shown} (${missing.note})`);

  for (const [id, typed, reason] of REFUSED) {
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll("article").length > 0);
    await openEntry(page, id);
    await typeArguments(page, id, typed);
    const message = await page.locator(`article[data-id="${id}"] .field-error`).first().textContent();
    expect(message === reason, `${typed}: the field says ${JSON.stringify(message)}`);
    const seen = await paneResult(page, id);
    expect(seen.shown === "—" && seen.formula === "（参数有误）", `${typed}: shows ${seen.shown}, formula ${seen.formula}`);
    await page.evaluate(() => { officeStub.selection.formulas = [["kept"]]; });
    await page.click(`article[data-id="${id}"] button.insert`);
    await page.waitForFunction(() => document.getElementById("status").classList.contains("error"));
    const written = await page.evaluate(() => officeStub.selection.formulas[0][0]);
    expect(written === "kept", `${typed}: insert wrote ${written}`);
  }
});
finish("every example and typed argument gives the tool's result, and inserts its formula");
