// engine.js with values no worksheet holds but a JavaScript caller may pass:
// each call answers a cell value (here #VALUE!, or the number the arguments
// give) and none throws; a large range is passed whole.
//
//   node engine_values.mjs WASM
import { readFileSync } from "node:fs";
import { ExcelError, loadEngine } from "../src/engine.js";

const engine = await loadEngine(readFileSync(process.argv[2]));
const VALUE = "#VALUE!";
// 2^17 cells of 2^17 ohms: every reciprocal and every partial sum exact.
const big = Array.from({ length: 131072 }, () => [131072]);
const cases = [
  ["CR", [{}, 1], VALUE],
  ["CR", [Symbol("x"), 1], VALUE],
  ["CR", [10n, 1], VALUE],
  ["CR", [() => 1, 1], VALUE],
  ["CR", [[], 1], VALUE],
  ["CR", [[[[0.1]]], 50], VALUE],
  ["CR", [0.1, 50, 7], VALUE],
  ["NoSuchFunction", [1], "#NAME?"],
  ["ResistorParallel", [{}], VALUE],
  ["ResistorParallel", [[[100], [100, 100]]], VALUE],
  ["ResistorParallel", [[]], VALUE],
  ["ResistorParallel", [[[[100]]]], VALUE],
  ["ResistorParallel", [[[100, Symbol("x")]]], VALUE],
  ["ResistorParallel", ["x".repeat(40000), 100], VALUE],
  ["ResistorParallel", [big], 1],
  ["ResistorParallel", [big, 2], 0.6666666666666666],
  ["resistorparallel", [100, 100], 50],
];
let failures = 0;
for (const [name, args, expected] of cases) {
  let got;
  try {
    got = engine.call(name, args);
  } catch (error) {
    got = `threw ${error}`;
  }
  const shown = got instanceof ExcelError ? got.code : got;
  if (shown !== expected) {
    ++failures;
    console.log(`${name}(${args.length} arguments): ${String(shown)}, expected ${expected}`);
  }
}
console.log(failures === 0 ? `all ${cases.length} calls answered as expected` : `${failures} calls differ`);
process.exit(failures === 0 ? 0 : 1);
