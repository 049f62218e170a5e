// The custom functions as Excel calls them: the add-in's page (taskpane.html
// of the built site), served over HTTPS by the add-in's local server, loads
// functions.js in headless Chromium with the Office runtime stubbed
// (office_stub.js in place of Office's script); every
// function is called through what it associated, with each argument shape
// of as_excel_cases.mjs, in the form the metadata declares (a repeating
// parameter's values as one array, a matrix parameter's single value as
// [[value]], an invocation object last). Each result must be what the
// native command-line tool gives for the same formula: numbers to the bit,
// texts exactly, errors as CustomFunctions.Error with the error's code.
// Nothing may throw out of a custom function.
//
//   node as_excel.mjs NATIVE_CLI SITE_FOLDER
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { loadEngine } from "../src/engine.js";
import { asExcelCases } from "./as_excel_cases.mjs";
import { withChromium } from "./chromium.mjs";
import { startServer } from "./local_server.mjs";
import { agrees, nativeAnswers } from "./native_results.mjs";
import { OFFICE_SCRIPT } from "./taskpane_page.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [cli, site] = process.argv.slice(2);
const PAGE = "taskpane.html";

// In the page: each case through the associated function, as Excel calls it.
async function callInPage(page, cases) {
  return page.evaluate(async (cases) => {
    const { ready } = await import("./functions.js");
    await ready;
    const metadata = await (await fetch("./functions.json")).json();
    const declared = new Map(metadata.functions.map((fn) => [fn.id, fn.parameters]));
    const scratch = new DataView(new ArrayBuffer(8));
    const bits = (x) => {
      scratch.setFloat64(0, x);
      return scratch.getUint32(0).toString(16).padStart(8, "0") + scratch.getUint32(4).toString(16).padStart(8, "0");
    };
    const revive = (value) => {
      if (Array.isArray(value)) return value.map(revive);
      if (value !== null && typeof value === "object" && "error" in value) return new CustomFunctions.Error(value.error);
      return value;
    };
    const cell = (value) => {
      if (Array.isArray(value)) return { rows: value.map((row) => row.map(cell)) };
      if (value instanceof CustomFunctions.Error) return { error: value.code };
      if (typeof value === "number") return { number: bits(value) };
      if (typeof value === "string") return { text: value };
      return { other: String(value) };
    };
    const invocation = { address: "Sheet1!A1", functionName: "" };
    return cases.map(({ id, args }) => {
      const parameters = declared.get(id) ?? [];
      const fn = officeStub.functions.get(id);
      if (fn === undefined) return { missing: id };
      const values = revive(args);
      const matrix = (p, v) => (p.dimensionality === "matrix" && v !== null && v !== undefined && !Array.isArray(v) ? [[v]] : v);
      const given = [];
      parameters.forEach((p, i) => {
        if (p.repeating) given.push(values.slice(i).map((v) => matrix(p, v)));
        else given.push(matrix(p, values[i] ?? null));
      });
      try {
        return cell(fn(...given, invocation));
      } catch (error) {
        return { threw: String(error?.message ?? error) };
      }
    });
  }, cases);
}

const engine = await loadEngine(readFileSync(join(site, "voltaryx.wasm")));
const { cases, csv } = asExcelCases(engine.functions);
const { raw, shown } = nativeAnswers(cli, cases.map((c) => c.formula), csv);

const { address, stop } = startServer(site);
let failures = 0;
try {
  const base = await address;
  const results = await withChromium(async (context) => {
    await context.route(OFFICE_SCRIPT, (route) => route.fulfill({ contentType: "text/javascript", body: readFileSync(join(here, "office_stub.js")) }));
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(String(error)));
    page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
    await page.goto(base + PAGE);
    const results = await callInPage(page, cases.map(({ name, args }) => ({ id: name.toUpperCase(), args: toTransfer(args) })));
    // Whatever an argument throws stays inside the custom function: here a
    // value whose `code` throws a value whose `message` and text throw too.
    const hostile = await page.evaluate(() => {
      const thrown = { get message() { throw new Error("message"); }, toString() { throw new Error("text"); } };
      const argument = { get code() { throw thrown; } };
      try {
        const result = officeStub.functions.get("CR")(argument, 1, {});
        return result instanceof CustomFunctions.Error ? `${result.code} ${result.message}` : `result ${String(result)}`;
      } catch (error) {
        return `threw ${String(error?.message ?? "something")}`;
      }
    });
    // (engine.js answers #VALUE! itself; functions.js's own catch says "unknown error".)
    if (!/^#VALUE! /.test(hostile)) problems.push(`an argument that throws: ${hostile}`);
    const associated = await page.evaluate(() => [...officeStub.functions.keys()].sort());
    const expected = engine.functions.map((fn) => fn.name.toUpperCase()).sort();
    if (JSON.stringify(associated) !== JSON.stringify(expected)) {
      problems.push(`associated ${associated.length} ids, expected the ${expected.length} of the catalogue`);
    }
    for (const problem of problems) {
      console.log(`page: ${problem}`);
      ++failures;
    }
    // Without the module the functions still answer: #N/A, with the reason.
    await context.route("**/voltaryx.wasm", (route) => route.fulfill({ status: 404, body: "" }));
    const lost = await context.newPage();
    await lost.goto(base + PAGE);
    const answers = await lost.evaluate(async () => {
      await (await import("./functions.js")).ready;
      return [...officeStub.functions.values()].map((fn) => {
        const result = fn(1, 2, 3);
        return result instanceof CustomFunctions.Error ? `${result.code} ${result.message}` : String(result);
      });
    });
    if (answers.length !== expected.length) {
      console.log(`without the module: ${answers.length} functions associated, expected ${expected.length}`);
      ++failures;
    }
    for (const answer of new Set(answers)) {
      if (!/^#N\/A 无法加载计算模块：\S*voltaryx\.wasm: 404/.test(answer)) {
        console.log(`without the module a function answers ${answer}`);
        ++failures;
      }
    }
    return results;
  }, { ignoreHTTPSErrors: true });
  cases.forEach((c, i) => {
    if (agrees(results[i], raw[i], shown[i])) return;
    ++failures;
    if (failures <= 40) console.log(`${c.formula}\n  native ${shown[i]} (raw ${raw[i]})\n  custom function ${JSON.stringify(results[i])}`);
  });
} finally {
  stop();
}
console.log(failures === 0 ? `every one of ${cases.length} calls gives what the add-in gives` : `${failures} failures`);
process.exit(failures === 0 ? 0 : 1);

// Error values cross into the page as { error: code }.
function toTransfer(value) {
  if (Array.isArray(value)) return value.map(toTransfer);
  if (value !== null && typeof value === "object" && "code" in value) return { error: value.code };
  return value === undefined ? null : value;
}
