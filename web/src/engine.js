// The worksheet functions of voltaryx.wasm, called as Excel calls the add-in:
// each argument converted as Excel converts a worksheet value for the
// argument's type letter in the catalogue (B a double, H an unsigned 16-bit
// integer, U a value record), and each result given back as a cell shows it.
//
// Plain ES module with no dependencies; the one platform difference, how the
// module's bytes are read, stays with the caller of loadEngine: a URL is
// fetched (browsers), bytes are used as they are (Node, JavaScriptCore).

// Excel's error values: code in a value record, text in a cell.
const ERROR_TEXTS = new Map([
  [0, "#NULL!"],
  [7, "#DIV/0!"],
  [15, "#VALUE!"],
  [23, "#REF!"],
  [29, "#NAME?"],
  [36, "#NUM!"],
  [42, "#N/A"],
  [43, "#GETTING_DATA"],
]);
const ERROR_CODES = new Map([...ERROR_TEXTS].map(([code, text]) => [text, code]));
const VALUE = 15;
const NAME = 29;
const NUM = 36;

// An error value as an argument or a result: `code` is its text, "#N/A".
// Any object whose `code` is one of these texts is taken as an error value
// (the Office runtime passes CustomFunctions.Error objects).
export class ExcelError {
  constructor(code) {
    this.code = code;
    Object.freeze(this);
  }
}
const ERRORS = new Map([...ERROR_TEXTS].map(([code, text]) => [code, new ExcelError(text)]));

// The error of a record's code; a code that is none of Excel's is a record
// nobody can read, #VALUE! as the command-line tool shows it.
function errorOfCode(code) {
  return ERRORS.get(code) ?? ERRORS.get(VALUE);
}

function errorCodeOf(value) {
  if (value === null || typeof value !== "object") return undefined;
  return ERROR_CODES.get(value.code);
}

// Value-pair kinds of the module's value list (wasm/call_frame.h).
const Kind = { Missing: 0, Number: 1, Text: 2, Boolean: 3, Error: 4, Empty: 5, Array: 6 };
// Result kinds of voltaryx_call.
const Result = { Number: 0, Text: 1, Error: 2, Column: 3 };

// The number a text reads as, as Excel reads it for a number argument, or
// undefined: spaces around it, an optional sign, then a decimal number with
// an optional exponent; no other forms ("inf", hexadecimal, thousands
// separators), and not one whose value overflows or underflows to zero.
const NUMBER_TEXT = /^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;
function parseNumberText(text) {
  let begin = 0;
  let end = text.length;
  while (begin < end && text[begin] === " ") ++begin;
  while (end > begin && text[end - 1] === " ") --end;
  const trimmed = text.slice(begin, end);
  if (!NUMBER_TEXT.test(trimmed)) return undefined;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return undefined;
  if (value === 0 && /[1-9]/.test(trimmed.split(/[eE]/)[0])) return undefined;
  return value;
}

// A worksheet value as a B argument: a number, or the error that Excel
// answers without calling the function.
function numberArgument(value) {
  if (value === null || value === undefined) return 0; // omitted, or an empty cell
  switch (typeof value) {
    case "number":
      return value;
    case "boolean":
      return value ? 1 : 0;
    case "string": {
      const number = parseNumberText(value);
      return number === undefined ? ERRORS.get(VALUE) : number;
    }
    default:
      break;
  }
  const code = errorCodeOf(value);
  if (code !== undefined) return ERRORS.get(code);
  if (Array.isArray(value)) {
    // A range or array in one cell's place gives its first element.
    const first = Array.isArray(value[0]) ? value[0] : value;
    if (first.length > 0 && !Array.isArray(first[0])) return numberArgument(first[0]);
  }
  return ERRORS.get(VALUE);
}

// The same for an H argument: rounded half away from zero, #NUM! outside
// 0..65535.
function integerArgument(value) {
  const number = numberArgument(value);
  if (typeof number !== "number") return number;
  const rounded = number < 0 ? -Math.round(-number) : Math.round(number);
  return rounded >= 0 && rounded <= 65535 ? rounded : ERRORS.get(NUM);
}

// The value pairs and counted texts of the U arguments of one call.
class ValueList {
  constructor() {
    this.pairs = [];
    this.texts = [];
    this.textUnits = 0;
  }

  // A value as a record argument: omitted (null or undefined), a number,
  // text, boolean, error, or a range or array (rows of values, or one row).
  addArgument(value) {
    const start = this.pairs.length / 2;
    if (Array.isArray(value)) {
      this.addArray(value);
    } else {
      this.addScalar(value, Kind.Missing);
    }
    return start;
  }

  addArray(value) {
    const rows = value.length > 0 && value.every(Array.isArray) ? value : [value];
    const columns = rows[0].length;
    if (columns === 0 || rows.some((row) => row.length !== columns)) {
      // Not a rectangle: no range or array constant looks like this.
      this.pairs.push(Kind.Error, VALUE);
      return;
    }
    this.pairs.push(Kind.Array, rows.length, columns, 0);
    for (const row of rows) {
      for (const element of row) this.addScalar(element, Kind.Empty);
    }
  }

  // `none` is what null and undefined stand for: an omitted argument, or an
  // empty cell inside a range.
  addScalar(value, none) {
    if (value === null || value === undefined) {
      this.pairs.push(none, 0);
      return;
    }
    switch (typeof value) {
      case "number":
        this.pairs.push(Kind.Number, value);
        return;
      case "boolean":
        this.pairs.push(Kind.Boolean, value ? 1 : 0);
        return;
      case "string": {
        // Excel's texts hold at most 32767 characters.
        const text = value.length > 32767 ? value.slice(0, 32767) : value;
        this.pairs.push(Kind.Text, this.textUnits);
        this.texts.push(text);
        this.textUnits += text.length + 1;
        return;
      }
      default:
        break;
    }
    const code = errorCodeOf(value);
    // Anything else (an array inside an array, an object) is no worksheet
    // value: #VALUE! as the add-in answers a record it does not read.
    this.pairs.push(Kind.Error, code ?? VALUE);
  }
}

function decodeText(units, start, length) {
  let text = "";
  for (let i = 0; i < length; i += 4096) {
    text += String.fromCharCode(...units.subarray(start + i, start + Math.min(length, i + 4096)));
  }
  return text;
}

class Engine {
  constructor(instance) {
    this.exports = instance.exports;
    this.exports._initialize();
    this.memory = this.exports.memory;
    this.framePointers = {
      numbers: this.exports.voltaryx_numbers(),
      result: this.exports.voltaryx_result(),
      text: this.exports.voltaryx_text(),
    };
    this.views();
    // The catalogue as the module holds it: procedure name and type text.
    const count = this.exports.voltaryx_function_count();
    this.functions = [];
    this.byName = new Map();
    for (let row = 0; row < count; ++row) {
      const type = this.catalogueText(row, 1);
      const fn = {
        row,
        name: this.catalogueText(row, 0),
        result: type[0],
        // The argument letters, without the result and the thread-safety mark.
        letters: type.slice(1).replace(/\$$/, ""),
        argumentNames: this.catalogueText(row, 3).split(","),
      };
      this.functions.push(fn);
      // By the registered name and by the custom function's id.
      this.byName.set(fn.name, fn);
      this.byName.set(fn.name.toUpperCase(), fn);
    }
    Object.freeze(this.functions);
  }

  // Views of the module's memory; made again when the memory has grown.
  views() {
    const buffer = this.memory.buffer;
    if (this.buffer === buffer) return;
    this.buffer = buffer;
    this.numbers = new Float64Array(buffer, this.framePointers.numbers, 29);
    this.result = new Float64Array(buffer, this.framePointers.result, 3);
    this.text = new Uint16Array(buffer, this.framePointers.text, 50);
  }

  catalogueText(row, column) {
    const pointer = this.exports.voltaryx_function_text(row, column);
    const units = new Uint16Array(this.memory.buffer);
    let end = pointer / 2;
    while (units[end] !== 0) ++end;
    return decodeText(units, pointer / 2, end - pointer / 2);
  }

  // The function's result as the module gives it:
  //   { kind: "number", value }       a double, also infinite or NaN
  //   { kind: "text", value }
  //   { kind: "error", value }        an ExcelError
  //   { kind: "column", value: [a, b, c] }  three doubles, top to bottom
  // `args` are worksheet values in argument order; missing ones are omitted.
  evaluate(name, args = []) {
    const fn = this.byName.get(name) ?? this.byName.get(String(name).toUpperCase());
    if (fn === undefined) return { kind: "error", value: ERRORS.get(NAME) };
    const letters = fn.letters;
    if (args.length > letters.length) return { kind: "error", value: ERRORS.get(VALUE) };
    this.views();
    const numbers = this.numbers;
    let list = null;
    for (let i = 0; i < letters.length; ++i) {
      const letter = letters[i];
      if (letter === "U") {
        list ??= new ValueList();
        numbers[i] = list.addArgument(args[i]);
        continue;
      }
      const converted = letter === "H" ? integerArgument(args[i]) : numberArgument(args[i]);
      // Excel answers the first argument it cannot convert without calling.
      if (typeof converted !== "number") return { kind: "error", value: converted };
      numbers[i] = converted;
    }
    // The value list may grow the memory; what is written stays in it.
    if (list !== null && !this.writeValueList(list)) {
      return { kind: "error", value: ERRORS.get(VALUE) }; // the module's heap is exhausted
    }
    const kind = this.exports.voltaryx_call(fn.row);
    this.views();
    switch (kind) {
      case Result.Number:
        return { kind: "number", value: this.result[0] };
      case Result.Text:
        return { kind: "text", value: decodeText(this.text, 1, this.text[0]) };
      case Result.Column:
        return { kind: "column", value: Array.from(this.result) };
      default:
        return { kind: "error", value: errorOfCode(this.result[0]) };
    }
  }

  writeValueList(list) {
    const pairs = list.pairs.length / 2;
    const valuesPointer = this.exports.voltaryx_values(pairs);
    const textsPointer = this.exports.voltaryx_texts(list.textUnits);
    if (valuesPointer === 0 || (list.textUnits > 0 && textsPointer === 0)) return false;
    const buffer = this.memory.buffer;
    new Float64Array(buffer, valuesPointer, pairs * 2).set(list.pairs);
    const units = new Uint16Array(buffer, textsPointer, list.textUnits);
    let at = 0;
    for (const text of list.texts) {
      units[at++] = text.length;
      for (let i = 0; i < text.length; ++i) units[at++] = text.charCodeAt(i);
    }
    return true;
  }

  // The function's result as a cell shows it: a number, a text, an
  // ExcelError, or the three-row column [[a], [b], [c]] that spills. A
  // number that is infinite or NaN shows #NUM!, as Excel shows it.
  call(name, args = []) {
    const { kind, value } = this.evaluate(name, args);
    switch (kind) {
      case "number":
        return shownNumber(value);
      case "column":
        return value.map((element) => [shownNumber(element)]);
      default:
        return value;
    }
  }
}

function shownNumber(x) {
  return Number.isFinite(x) ? x : ERRORS.get(NUM);
}

// Compiles and starts the module once. `source` is a URL (string or URL) to
// fetch, or the module's bytes (an ArrayBuffer or a typed array).
export async function loadEngine(source) {
  let bytes = source;
  if (typeof source === "string" || (typeof URL !== "undefined" && source instanceof URL)) {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`${source}: ${response.status} ${response.statusText}`);
    bytes = await response.arrayBuffer();
  }
  const { instance } = await WebAssembly.instantiate(bytes, {});
  return new Engine(instance);
}
