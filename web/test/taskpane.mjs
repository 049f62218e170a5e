// The task pane in headless Chromium: the built site served by web/serve.py
// over HTTPS, Office's script replaced by the runtime stand-in
// (office_stub.js). Checks that every function is listed under its topic,
// that searching shows what it should, that the insert button writes the
// worked example into the selected cell (and reports a failure of Excel
// instead of throwing), that the help links lead to pages the site serves,
// and that the same page associates every custom function.
//
//   node taskpane.mjs SITE_FOLDER [SCREENSHOT.png]
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { withChromium } from "./chromium.mjs";
import { startServer } from "./local_server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [site, screenshot] = process.argv.slice(2);
const OFFICE_SCRIPT = "https://appsforoffice.microsoft.com/lib/1/hosted/office.js";
const metadata = JSON.parse(readFileSync(join(site, "functions.json"), "utf8"));
const ALL = metadata.functions.map((fn) => fn.id).sort();

// Query -> the entries it shows (ids, sorted). The topic's title is
// searched too: "寿命" is in the title of the four capacitor functions.
const SEARCHES = [
  ["", ALL],
  ["getcin", ["GETCIN"]],
  ["  RCTTS  ", ["RCTTS"]],
  ["Rθja", ["POWERWORK"]],
  ["寿命", ["ECDELTATC", "ECDELTATJ", "ECLIFETIME", "ECLIFETIMEB"]],
  ["集肤 方波", ["RACSQUARE"]],
  ["没有这个函数", []],
];
// Entry -> the formula its button writes into the selected cell.
const INSERTS = [
  ["GETCIN", "=VOLTARYX.GETCIN(220, 50, 10, 250, 1)"],
  ["RESISTORPARALLEL", "=VOLTARYX.RESISTORPARALLEL(100, 100)"],
  ["RCTTS", "=VOLTARYX.RCTTS(30, 30, 30)"],
];

const failures = [];
const expect = (condition, message) => condition || failures.push(message);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const { address, stop } = startServer(site);
try {
  const base = await address;
  await withChromium(async (context) => {
    await context.route(OFFICE_SCRIPT, (route) =>
      route.fulfill({ contentType: "text/javascript", body: readFileSync(join(here, "office_stub.js")) }));
    const page = await context.newPage();
    await page.setViewportSize({ width: 340, height: 900 });
    page.on("pageerror", (error) => failures.push(`page error: ${error}`));
    await page.goto(base + "taskpane.html");
    await page.waitForFunction((n) => document.querySelectorAll("article").length === n, ALL.length);

    const status = () => page.locator("#status").textContent();
    const shownIds = () => page.$$eval("article:not([hidden])", (nodes) => nodes.map((n) => n.dataset.id).sort());
    const sections = await page.$$eval("section", (nodes) => nodes.map((s) => s.querySelectorAll("article").length));
    expect(sections.length === 11 && sections.every((n) => n > 0), `topic sections: ${sections}`);
    expect((await status()) === `共 ${ALL.length} 个函数`, `status at start: ${await status()}`);
    if (screenshot) await page.screenshot({ path: screenshot, fullPage: false });

    for (const [query, wanted] of SEARCHES) {
      await page.fill("#search", query);
      const shown = await shownIds();
      expect(same(shown, wanted), `search ${JSON.stringify(query)} shows ${shown}`);
      const hiddenSections = await page.$$eval("section", (nodes) =>
        nodes.filter((s) => s.hidden !== (s.querySelectorAll("article:not([hidden])").length === 0)).length);
      expect(hiddenSections === 0, `search ${JSON.stringify(query)}: a section hidden wrongly`);
      const text = await status();
      const wantedText = query.trim() === "" ? `共 ${wanted.length} 个函数`
        : wanted.length ? `找到 ${wanted.length} 个函数` : "没有找到匹配的函数";
      expect(text === wantedText, `search ${JSON.stringify(query)}: status ${text}`);
    }
    if (screenshot) {
      await page.fill("#search", "电容");
      await page.screenshot({ path: screenshot.replace(/\.png$/, "-search.png") });
    }
    await page.fill("#search", "");

    for (const [id, formula] of INSERTS) {
      await page.evaluate(() => { officeStub.selection.formulas = [[""]]; });
      await page.click(`article[data-id="${id}"] button.insert`);
      await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("已插入"));
      const written = await page.evaluate(() => officeStub.selection.formulas);
      expect(same(written, [[formula]]), `insert ${id} wrote ${JSON.stringify(written)}`);
      expect((await status()) === `已插入 ${formula}`, `insert ${id}: status ${await status()}`);
    }

    // When Excel refuses, the pane says so and nothing escapes.
    await page.evaluate(() => { Excel.run = () => Promise.reject(new Error("no workbook")); });
    await page.click('article[data-id="CR"] button.insert');
    await page.waitForFunction(() => document.getElementById("status").classList.contains("error"));
    expect((await status()) === "无法插入公式：no workbook", `insert refused: status ${await status()}`);

    // Each help link is the function's helpUrl, and its page is served.
    const links = await page.$$eval("article", (nodes) =>
      nodes.map((n) => [n.dataset.id, n.querySelector("a.help").getAttribute("href")]));
    for (const [id, href] of links) {
      const fn = metadata.functions.find((f) => f.id === id);
      expect(href === fn.helpUrl, `${id}: help link ${href}`);
      const path = new URL(href).pathname;
      const served = await page.evaluate(async (p) => (await fetch(p)).status, path);
      expect(served === 200, `${id}: ${path} answers ${served}`);
    }

    const associated = await page.evaluate(() => [...officeStub.functions.keys()].sort());
    expect(same(associated, ALL), `the page associated ${associated.length} custom functions`);
  }, { ignoreHTTPSErrors: true });
} finally {
  stop();
}
for (const failure of failures) console.log(`taskpane: ${failure}`);
console.log(failures.length === 0 ? "taskpane: search, insert and help links work" : `taskpane: ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
