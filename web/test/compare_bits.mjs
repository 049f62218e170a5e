// Compares the web engines' results (JSON lines of raw_results.mjs) with the
// native build's (`voltaryx --raw`, one line per formula) and reports every
// function whose results differ in any bit, with examples. Doubles are
// compared by their bits (a NaN with a NaN), texts and errors exactly.
//
//   node compare_bits.mjs FORMULAS NATIVE ENGINE=RESULTS...
import { readFileSync } from "node:fs";
import { bitsOf } from "./raw_results.mjs";

const readLines = (file) => readFileSync(file, "utf8").replace(/\n$/, "").split("\n");
const [formulaFile, nativeFile, ...engineFiles] = process.argv.slice(2);
const formulas = readLines(formulaFile);
const native = readLines(nativeFile);

function doubleOfBits(bits) {
  const view = new DataView(new ArrayBuffer(8));
  view.setUint32(0, parseInt(bits.slice(0, 8), 16));
  view.setUint32(4, parseInt(bits.slice(8), 16));
  return view.getFloat64(0);
}

// Whether a double printed by `voltaryx --raw` is the double of `bits`. The
// host shows a function's result that is not finite as #NUM!, as Excel does.
function sameNumber(shown, bits) {
  if (shown === "#NUM!") return !Number.isFinite(doubleOfBits(bits));
  if (shown === "nan") return Number.isNaN(doubleOfBits(bits));
  const value = shown === "inf" ? Infinity : shown === "-inf" ? -Infinity : Number(shown);
  return shown.trim() !== "" && !Number.isNaN(value) && bitsOf(value) === bits;
}

function same(shown, result) {
  if ("number" in result) return sameNumber(shown, result.number);
  if ("column" in result) {
    const parts = /^\{(.*)\}$/.exec(shown)?.[1].split(";") ?? [];
    return parts.length === result.column.length && parts.every((part, i) => sameNumber(part, result.column[i]));
  }
  if ("text" in result) return shown === result.text;
  if ("error" in result) return shown === result.error;
  return false;
}

let bad = false;
for (const argument of engineFiles) {
  const [engine, file] = argument.split("=");
  const results = readLines(file);
  if (results.length !== formulas.length || native.length !== formulas.length) {
    console.log(`${engine}: ${results.length} results and ${native.length} native results for ${formulas.length} formulas`);
    bad = true;
    continue;
  }
  const differ = new Map();
  formulas.forEach((formula, i) => {
    const result = JSON.parse(results[i]);
    if (same(native[i], result)) return;
    const name = formula.split("(")[0];
    const entry = differ.get(name) ?? { count: 0, examples: [] };
    entry.count += 1;
    if (entry.examples.length < 3) entry.examples.push(`    ${formula}\n      native ${native[i]}\n      ${engine} ${results[i]}`);
    differ.set(name, entry);
  });
  for (const [name, { count, examples }] of differ) {
    console.log(`${engine}: ${name}: ${count} of the formulas differ\n${examples.join("\n")}`);
    bad = true;
  }
  if (differ.size === 0) console.log(`${engine}: every one of ${formulas.length} results has the native build's bits`);
}
process.exit(bad ? 1 : 0);
