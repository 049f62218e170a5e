// The same in headless Chromium, the engine of Excel on the web in Chrome
// and Edge: the page imports engine.js and runs the formulas.
//
//   node run_chromium.mjs WASM FORMULAS
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { ORIGIN, routeFiles, withChromium } from "./chromium.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const [wasm, formulas] = process.argv.slice(2);
const lines = readFileSync(formulas, "utf8").split("\n").filter((line) => line !== "");

const results = await withChromium(async (context) => {
  await routeFiles(context, { "/src/": join(web, "src"), "/test/": join(web, "test"), "/voltaryx.wasm": wasm });
  const page = await context.newPage();
  await page.goto(`${ORIGIN}/`);
  return page.evaluate(async (lines) => {
    const { loadEngine } = await import("/src/engine.js");
    const { rawLines } = await import("/test/raw_results.mjs");
    return rawLines(await loadEngine("/voltaryx.wasm"), lines);
  }, lines);
});
process.stdout.write(results.join("\n") + "\n");
