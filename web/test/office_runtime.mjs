// The custom functions under Microsoft's own runtime (office.js and
// excel-win32-16.01.js of @microsoft/office-js, as Excel on Windows loads
// them for a shared runtime), in headless Chromium, with a stand-in of the
// host: window.external answers the runtime's questions about the host, and
// window._richApiNativeBridge carries its messages. The host sends
// invocations as Excel does (message type 3, entries of category 1 and type
// 1000, each [invocationId, functionName, parameterValues, address, flags])
// and reads the answers from the SetInvocationArrayResults actions that the
// runtime sends back ([invocationId, succeeded, value, error code]).
//
// The early call: sent once the runtime has told the host it is ready
// (_SetOsfControlContainerReadyForCustomFunctions), while voltaryx.wasm is
// still held back; it must be answered with the right value once the module
// arrives, not with a failure before. Then every call of as_excel_cases.mjs
// as Excel sends it, each answer compared with `voltaryx --sheet`: numbers
// to the bit, texts exactly, errors by their code. Without the module a
// call answers #N/A with the reason.
//
// With a third argument the task pane under the runtime is saved there as a
// PNG picture, for looking at.
//
//   node office_runtime.mjs NATIVE_CLI SITE_FOLDER [PICTURE.png]
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { loadEngine } from "../src/engine.js";
import { asExcelCases } from "./as_excel_cases.mjs";
import { ORIGIN, routeFiles, withChromium } from "./chromium.mjs";
import { agrees, nativeAnswers } from "./native_results.mjs";
import { bitsOf } from "./raw_results.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [cli, site, picture] = process.argv.slice(2);
const OFFICE = "https://appsforoffice.microsoft.com/lib/1/hosted/";
const OFFICE_DIST = join(here, "..", "node_modules", "@microsoft", "office-js", "dist");
// Excel on Windows 16.01 hosting a shared runtime with custom functions.
const HOST_INFO = "Excel$Win32$16.01$zh-CN$$$$3";
// A call passes errors to parameters of type any (allowErrorForDataTypeAny).
const ALLOW_ERRORS = 4;
const HOLD_MS = 700; // how long the early call waits with the module held back
const ANSWER_MS = 60000;

// The host stand-in, installed in the page before any script runs.
function installHost(hostInfo) {
  const sent = [];
  const answers = new Map();
  let ready = false;
  const context = {
    GetAppType: () => 1, GetSolutionRef: () => "voltaryx-test", GetAppVersionMajor: () => 16,
    GetAppVersionMinor: () => 1, GetAppUILocale: () => "zh-CN", GetAppDataLocale: () => "zh-CN",
    GetDocUrl: () => "", GetAppCapabilities: () => 0, GetActivationMode: () => 0,
    GetControlIntegrationLevel: () => 0, GetSolutionToken: () => "", GetCorrelationId: () => "",
    GetInstanceId: () => "voltaryx-test", GetHostFullVersion: () => "16.0.17928.20000", GetInitialDisplayMode: () => 0,
    // The API sets the host supports: custom functions' array results (1.7)
    // and the sets the manifest asks for.
    GetSupportedMatrix: () => JSON.stringify({ CustomFunctions: "1.7", CustomFunctionsRuntime: "1.3", SharedRuntime: "1.1" }),
    // The document's add-in settings: none.
    GetSettings: () => ({ Read() {}, Write() {} }),
  };
  window.external = {
    GetHostInfo: () => hostInfo,
    GetContext: () => context,
    GetLoggingAllowed: () => false,
  };
  window._richApiNativeBridge = {
    sendMessageToHost(text) {
      const message = JSON.parse(text);
      sent.push(message);
      if (message.type !== 1) return;
      for (const action of message.message?.body?.Actions ?? []) {
        if (action.Name === "_SetOsfControlContainerReadyForCustomFunctions") ready = true;
        if (action.Name === "SetInvocationArrayResults") {
          for (const answer of action.ArgumentInfo.Arguments[0]) answers.set(answer[0], answer);
        }
      }
      // Every request succeeds, with no results to read.
      setTimeout(() => window._richApiNativeBridge.onMessageFromHost(JSON.stringify({
        id: message.id, type: 2, message: { statusCode: 200, headers: {}, body: { Results: [] } },
      })), 0);
    },
  };
  window.voltaryxHost = {
    get ready() { return ready; },
    answers,
    invoke(calls) {
      const entries = calls.map(([id, name, values, flags]) =>
        [1, 1000, "", JSON.stringify([id, name, values, "Sheet1!A1", flags]), id]);
      window._richApiNativeBridge.onMessageFromHost(JSON.stringify({ type: 3, message: { entries } }));
    },
    answered(ids) { return ids.filter((id) => answers.has(id)).length; },
    take(ids) { return ids.map((id) => answers.get(id) ?? null); },
  };
}

// Serves office.js and the files it loads from the pinned package.
async function routeOffice(context) {
  await context.route(`${OFFICE}**`, (route) => {
    const path = new URL(route.request().url()).pathname.slice(new URL(OFFICE).pathname.length);
    const file = join(OFFICE_DIST, path);
    if (path.includes("..") || !existsSync(file)) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ contentType: "text/javascript; charset=utf-8", body: readFileSync(file) });
  });
}

// The runtime's internal error codes of a failed answer.
const FAILED_CODES = { 1: "#N/A", 5: "#DIV/0!", 6: "#NUM!", 7: "#VALUE!", 8: "#NULL!" };

// The answers travel as JSON, which has no negative zero: the tool's -0 is
// the 0 that reaches Excel.
function overTheWire(raw) {
  return raw.replace(/(^|[{;])-0(?=$|[;}])/g, "$10");
}

// An answer [id, succeeded, value, code] in the shape agrees() reads.
function received(answer) {
  if (answer === null) return { missing: true };
  const [, succeeded, value, code] = answer;
  if (!succeeded) return { failed: FAILED_CODES[code] ?? code, message: value };
  const cell = (v) => {
    if (Array.isArray(v)) return { rows: v.map((row) => row.map(cell)) };
    if (v !== null && typeof v === "object" && v.valueType === "CustomFunctionError") return { error: v.code, message: v.message };
    if (typeof v === "number") return { number: bitsOf(v) };
    if (typeof v === "string") return { text: v };
    return { other: JSON.stringify(v) };
  };
  return cell(value);
}

// The parameter values Excel sends for a case's arguments, by the declared
// parameters: an omitted one as null, a matrix parameter's single value as
// [[value]], a repeating parameter's values as one array, errors as the
// runtime's error records.
function parameterValues(parameters, args) {
  const wire = (v) => {
    if (Array.isArray(v)) return v.map(wire);
    if (v !== null && typeof v === "object" && "code" in v) return { type: "CustomFunctionError", code: v.code };
    return v === undefined ? null : v;
  };
  const matrix = (p, v) => (p.dimensionality === "matrix" && v !== null && v !== undefined && !Array.isArray(v) ? [[v]] : v);
  const values = [];
  parameters.forEach((p, i) => {
    if (p.repeating) values.push(args.slice(i).map((v) => wire(matrix(p, v))));
    else values.push(wire(matrix(p, args[i] ?? null)));
  });
  return values;
}

async function openPage(context, problems) {
  const page = await context.newPage();
  page.on("pageerror", (error) => problems.push(`page error: ${error}`));
  await page.goto(`${ORIGIN}/taskpane.html`);
  await page.waitForFunction(() => window.voltaryxHost.ready, null, { timeout: ANSWER_MS });
  return page;
}

async function answers(page, ids) {
  await page.waitForFunction((ids) => window.voltaryxHost.answered(ids) === ids.length, ids, { timeout: ANSWER_MS, polling: 20 });
  return page.evaluate((ids) => window.voltaryxHost.take(ids), ids);
}

const engine = await loadEngine(readFileSync(join(site, "voltaryx.wasm")));
const metadata = JSON.parse(readFileSync(join(site, "functions.json"), "utf8"));
const declared = new Map(metadata.functions.map((fn) => [fn.id, fn.parameters]));
const excelCases = asExcelCases(engine.functions);
const { csv } = excelCases;
// Errors that custom functions take as input only, passed through by
// ResistorParallel: the answer is #VALUE! naming them.
const inputOnly = [["#REF!", 100], [100, "#NAME?"]].map((args) => ({
  formula: `ResistorParallel(${args.join(",")})`, name: "ResistorParallel",
  args: args.map((a) => (typeof a === "string" ? { code: a } : a)),
}));
const cases = [...excelCases.cases, ...inputOnly];
const early = { formula: "CR(1,1)", name: "CR", args: [1, 1] };
const all = [early, ...cases];
const { raw, shown } = nativeAnswers(cli, all.map((c) => c.formula), csv);
const calls = all.map((c, i) => [i + 1, c.name.toUpperCase(), parameterValues(declared.get(c.name.toUpperCase()) ?? [], c.args), ALLOW_ERRORS]);

const failures = [];
await withChromium(async (context) => {
  await context.addInitScript(installHost, HOST_INFO);
  await routeOffice(context);
  // The site from disk; voltaryx.wasm through the routes below (the last
  // route registered is asked first).
  await routeFiles(context, { "/": site });
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  let holding = true;
  await context.route("**/voltaryx.wasm", async (route) => {
    if (holding) await held;
    return route.fulfill({ contentType: "application/wasm", body: readFileSync(join(site, "voltaryx.wasm")) });
  });
  const problems = [];
  const page = await openPage(context, problems);

  // The early call, before the module has arrived.
  await page.evaluate((call) => window.voltaryxHost.invoke([call]), calls[0]);
  await page.waitForTimeout(HOLD_MS);
  const before = await page.evaluate(() => window.voltaryxHost.take([1])[0]);
  console.log(`early call ${early.formula}, module held back ${HOLD_MS} ms: ${before === null ? "no answer yet" : `answered ${JSON.stringify(before)}`}`);
  if (before !== null) failures.push(`the early call was answered before the module arrived: ${JSON.stringify(before)}`);
  holding = false;
  release();
  const [earlyAnswer] = await answers(page, [1]);
  const earlyGot = received(earlyAnswer);
  console.log(`early call once the module arrived: ${JSON.stringify(earlyGot)} (native ${raw[0]})`);
  if (!agrees(earlyGot, overTheWire(raw[0]), shown[0])) failures.push(`early call: ${JSON.stringify(earlyGot)}, native ${raw[0]}`);

  // The table, in batches as Excel sends a recalculation.
  const rest = calls.slice(1);
  for (let start = 0; start < rest.length; start += 200) {
    await page.evaluate((batch) => window.voltaryxHost.invoke(batch), rest.slice(start, start + 200));
  }
  const got = (await answers(page, rest.map((c) => c[0]))).map(received);
  const kinds = new Map();
  cases.forEach((c, i) => {
    const g = got[i];
    const kind = Object.keys(g)[0];
    kinds.set(kind, (kinds.get(kind) ?? 0) + 1);
    const mapped = /^#(REF!|NAME\?)$/.test(shown[i + 1]);
    const ok = agrees(g, overTheWire(raw[i + 1]), shown[i + 1]) && (!mapped || g.message === `原错误值 ${shown[i + 1]}`);
    if (!ok) failures.push(`${c.formula}: native ${shown[i + 1]} (raw ${raw[i + 1]}), runtime ${JSON.stringify(g)}`);
  });
  console.log(`${cases.length} calls as Excel sends them, answers by kind: ${[...kinds].map(([k, n]) => `${k} ${n}`).join(", ")}`);
  const sample = ["ResistorParallel(100,100)", "ResistorParallel(#N/A,100)", "ResistorParallel(#REF!,100)"];
  for (const formula of sample) {
    const i = cases.findIndex((c) => c.formula === formula);
    if (i >= 0) console.log(`  ${formula} -> ${JSON.stringify(got[i])} (native ${shown[i + 1]}, raw ${raw[i + 1]})`);
  }
  failures.push(...problems);
  if (picture !== undefined) {
    await page.setViewportSize({ width: 420, height: 760 });
    await page.screenshot({ path: picture });
  }

  // Without the module every call still answers: #N/A with the reason.
  await context.unroute("**/voltaryx.wasm");
  await context.route("**/voltaryx.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  const lostProblems = [];
  const lost = await openPage(context, lostProblems);
  await lost.evaluate((call) => window.voltaryxHost.invoke([call]), calls[0]);
  const [lostAnswer] = await answers(lost, [1]);
  const lostGot = received(lostAnswer);
  console.log(`without the module: ${JSON.stringify(lostGot)}`);
  if (lostGot.error !== "#N/A" || !/^无法加载计算模块：\S*voltaryx\.wasm: 404/.test(lostGot.message ?? "")) {
    failures.push(`without the module the early call answers ${JSON.stringify(lostGot)}`);
  }
});
for (const failure of failures.slice(0, 40)) console.log(failure);
console.log(failures.length === 0
  ? `Microsoft's runtime: the early call and every one of ${cases.length} calls give what the add-in gives`
  : `${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
