// Each formula's result through the engine, exactly: doubles as the 16 hex
// digits of their bits, texts and errors as they are. Shared by the runners
// for Node, Chromium and JavaScriptCore, which print one JSON line per
// formula for compare_bits.mjs.
import { parseFormula } from "./formula.mjs";

const scratch = new DataView(new ArrayBuffer(8));

export function bitsOf(x) {
  scratch.setFloat64(0, x);
  return scratch.getUint32(0).toString(16).padStart(8, "0") + scratch.getUint32(4).toString(16).padStart(8, "0");
}

export function rawResult(engine, formula) {
  let call;
  try {
    call = parseFormula(formula);
  } catch (error) {
    return { unreadable: String(error.message) };
  }
  const { kind, value } = engine.evaluate(call.name, call.args);
  switch (kind) {
    case "number":
      return { number: bitsOf(value) };
    case "column":
      return { column: value.map(bitsOf) };
    case "text":
      return { text: value };
    default:
      return { error: value.code };
  }
}

export function rawLines(engine, formulas) {
  return formulas.map((formula) => JSON.stringify(rawResult(engine, formula)));
}
