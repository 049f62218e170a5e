// Evaluates formulas (one a line in FORMULAS) through voltaryx.wasm in Node
// and prints one JSON result line per formula (raw_results.mjs).
//
//   node run_node.mjs WASM FORMULAS
import { readFileSync } from "node:fs";
import { loadEngine } from "../src/engine.js";
import { rawLines } from "./raw_results.mjs";

const [wasm, formulas] = process.argv.slice(2);
const engine = await loadEngine(readFileSync(wasm));
const lines = readFileSync(formulas, "utf8").split("\n").filter((line) => line !== "");
process.stdout.write(rawLines(engine, lines).join("\n") + "\n");
