// The same in JavaScriptCore, WebKit's engine as in Excel for Mac:
//
//   jsc -m run_jsc.mjs -- WASM FORMULAS
import { loadEngine } from "../src/engine.js";
import { rawLines } from "./raw_results.mjs";

const [wasm, formulas] = arguments;
const engine = await loadEngine(readFile(wasm, "binary"));
const lines = readFile(formulas).split("\n").filter((line) => line !== "");
print(rawLines(engine, lines).join("\n"));
