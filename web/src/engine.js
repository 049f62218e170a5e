// The worksheet functions of voltaryx.wasm, called as Excel calls the add-in:
// each argument converted as Excel converts a worksheet value for the
// argument's type letter in the catalogue (B a double, H an unsigned 16-bit
// integer, U a value record), and each result given back as a cell shows it.
//
// Plain ES module with no dependencies; the one platform difference, how the
// module's bytes are read, stays with the caller of loadEngine: a URL is
// fetched (browsers), bytes are used as they are (Node, JavaScriptCore).
//
// The codes written into the module's memory (value kinds, result kinds,
// Excel's error codes and their texts, the frame's limits) are the module's
// own: it hands them out by name (voltaryx_codes), and nothing here writes
// them again. No call throws: whatever a caller passes, the answer is a cell
// value.

// Excel's texts hold at most 32767 characters; a longer one is cut.
const MAX_TEXT = 32767;
// The most code units of texts one call hands the module: twice this many
// bytes is more than the module's memory can ever hold.
const MAX_TEXT_UNITS = 0x7fffffff;

// An error value as an argument or a result: `code` is its text, "#N/A".
// Any object whose `code` is one of these texts is taken as an error value
// (the Office runtime passes CustomFunctions.Error objects).
export class ExcelError {
  constructor(code) {
    this.code = code;
    Object.freeze(this);
  }
}

// ---------------------------------------------------------------------------
// The module's seal: the build appends a custom section named SEAL_NAME
// whose payload is the SHA-256 of every byte before it. A module whose bytes
// changed on the way (a damaged download, a proxy that rewrote it) is refused
// before it is compiled, rather than answering wrongly. Computed here rather
// than with WebCrypto, which JavaScriptCore's shell does not have.

const SEAL_NAME = "voltaryx-sha256";
// Section id 0, section size, name length, name, 32 bytes of digest.
const SEAL_HEADER = [0, 1 + SEAL_NAME.length + 32, SEAL_NAME.length, ...Array.from(SEAL_NAME, (c) => c.charCodeAt(0))];
const SEAL_LENGTH = SEAL_HEADER.length + 32;

const SHA256_K = new Int32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
]);

// The SHA-256 digest of `bytes` (a Uint8Array), as 32 bytes.
export function sha256(bytes) {
  const length = bytes.length;
  // The message, a one bit, zeros and the length in bits fill whole blocks.
  const blocks = Math.ceil((length + 9) / 64);
  const padded = new Uint8Array(blocks * 64);
  padded.set(bytes);
  padded[length] = 0x80;
  const bits = length * 8;
  const tail = new DataView(padded.buffer, padded.length - 8);
  tail.setUint32(0, Math.floor(bits / 0x100000000));
  tail.setUint32(4, bits >>> 0);

  const h = new Int32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
  const w = new Int32Array(64);
  const view = new DataView(padded.buffer);
  for (let block = 0; block < padded.length; block += 64) {
    for (let t = 0; t < 16; ++t) w[t] = view.getInt32(block + 4 * t);
    for (let t = 16; t < 64; ++t) {
      const a = w[t - 15];
      const b = w[t - 2];
      const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3);
      const s1 = ((b >>> 17) | (b << 15)) ^ ((b >>> 19) | (b << 13)) ^ (b >>> 10);
      w[t] = (w[t - 16] + s0 + w[t - 7] + s1) | 0;
    }
    let [a, b, c, d, e, f, g, k] = h;
    for (let t = 0; t < 64; ++t) {
      const s1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
      const choice = (e & f) ^ (~e & g);
      const t1 = (k + s1 + choice + SHA256_K[t] + w[t]) | 0;
      const s0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
      const majority = (a & b) ^ (a & c) ^ (b & c);
      const t2 = (s0 + majority) | 0;
      k = g;
      g = f;
      f = e;
      e = (d + t1) | 0;
      d = c;
      c = b;
      b = a;
      a = (t1 + t2) | 0;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
  }
  const digest = new Uint8Array(32);
  const out = new DataView(digest.buffer);
  for (let i = 0; i < 8; ++i) out.setInt32(4 * i, h[i]);
  return digest;
}

// The module's bytes without their seal; throws when the seal is missing or
// does not match them.
function unsealed(bytes) {
  const body = bytes.length - SEAL_LENGTH;
  const sealed = body > 0 && SEAL_HEADER.every((byte, i) => bytes[body + i] === byte);
  if (!sealed) throw new Error("voltaryx.wasm carries no seal of its build: not this add-in's module, or cut short");
  const digest = sha256(bytes.subarray(0, body));
  const expected = bytes.subarray(body + SEAL_HEADER.length);
  if (!digest.every((byte, i) => byte === expected[i])) {
    throw new Error("voltaryx.wasm is damaged: its bytes do not match the seal made when it was built");
  }
  return bytes;
}

function bytesOf(source) {
  if (source instanceof Uint8Array) return source;
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  return new Uint8Array(source);
}

// ---------------------------------------------------------------------------
// Arguments.

// The number a text reads as, as Excel reads it for a number argument, or
// undefined: spaces around it, an optional sign, then a decimal number
// (digits with at most one point, at least one digit) with an optional
// exponent; no other forms ("inf", hexadecimal, thousands separators), and
// not one whose value overflows or underflows to zero. Read in one pass, so
// that any text, however long, takes time in proportion to its length.
function parseNumberText(text) {
  let begin = 0;
  let end = text.length;
  while (begin < end && text.charCodeAt(begin) === 32) ++begin;
  while (end > begin && text.charCodeAt(end - 1) === 32) --end;
  let at = begin;
  let c = text.charCodeAt(at);
  if (c === 43 || c === 45) c = text.charCodeAt(++at); // + or -
  let digits = 0;
  let nonZero = false;
  for (; c >= 48 && c <= 57; c = text.charCodeAt(++at)) {
    ++digits;
    nonZero ||= c !== 48;
  }
  if (c === 46) {
    // the decimal point
    for (c = text.charCodeAt(++at); c >= 48 && c <= 57; c = text.charCodeAt(++at)) {
      ++digits;
      nonZero ||= c !== 48;
    }
  }
  if (digits === 0) return undefined;
  if (c === 69 || c === 101) {
    // e or E, an optional sign and at least one digit
    c = text.charCodeAt(++at);
    if (c === 43 || c === 45) c = text.charCodeAt(++at);
    const first = at;
    while (c >= 48 && c <= 57) c = text.charCodeAt(++at);
    if (at === first) return undefined;
  }
  if (at !== end) return undefined;
  const value = Number(text.slice(begin, end));
  if (!Number.isFinite(value)) return undefined;
  if (value === 0 && nonZero) return undefined;
  return value;
}

// Rounded half away from zero, by comparing the exact fraction with one
// half as the command-line tool does: below 2^52 the whole part and the
// fraction x - whole are both exact, and from 2^52 up every double is whole.
// (Math.round is not used: it rounds half up, and an optimised Math.round of
// JavaScriptCore has answered 1 for 0.49999999999999994.)
export function roundHalfAway(x) {
  if (!(x > -4503599627370496 && x < 4503599627370496)) return x;
  const whole = Math.trunc(x);
  const fraction = x - whole;
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole;
}

// Letters of the argument types, as the frame takes them.
const B = 0;
const H = 1;
const U = 2;

// ---------------------------------------------------------------------------
// The engine over one instance of the module.

function decodeText(units, start, length) {
  let text = "";
  for (let i = 0; i < length; ++i) text += String.fromCharCode(units[start + i]);
  return text;
}

class Engine {
  constructor(instance) {
    const exports = instance.exports;
    this.exports = exports;
    exports._initialize();
    this.memory = exports.memory;
    this.framePointers = {
      numbers: exports.voltaryx_numbers(),
      result: exports.voltaryx_result(),
      text: exports.voltaryx_text(),
    };
    this.readCodes();
    this.views();

    // The catalogue as the module holds it: procedure name and type text.
    const count = exports.voltaryx_function_count();
    this.functions = [];
    this.byName = new Map();
    this.rows = [];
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
      const letters = Array.from(fn.letters, (letter) => (letter === "U" ? U : letter === "H" ? H : B));
      this.rows.push({
        row,
        count: letters.length,
        letters: Int8Array.from(letters),
        records: letters.includes(U),
        // Called with its numbers as arguments (voltaryx_call_numbers).
        numbers: exports.voltaryx_takes_numbers(row) !== 0,
      });
      // By the registered name and by the custom function's id.
      this.byName.set(fn.name, row);
      this.byName.set(fn.name.toUpperCase(), row);
    }
    Object.freeze(this.functions);
    this.callers = [];
    // The value list's state between its measuring and its writing, and
    // the views of the room the module gave the last call.
    this.shapes = new Array(this.maxArguments).fill(null);
    this.scratch = new Float64Array(this.maxArguments);
    const none = new Float64Array(0);
    this.writer = { values: none, valuesPointer: -1, units: new Uint16Array(0), textsPointer: -1, pair: 0, pairCount: 0, unit: 0, unitCount: 0 };
  }

  // The codes the module writes and reads, by name (voltaryx_codes: rows of
  // group, code and a terminated name; the last row's name is null).
  readCodes() {
    const groups = [new Map(), new Map(), new Map(), new Map()];
    const words = new Uint32Array(this.memory.buffer);
    for (let at = this.exports.voltaryx_codes() / 4; words[at + 2] !== 0; at += 3) {
      groups[words[at]].set(this.terminatedText(words[at + 2]), words[at + 1] | 0);
    }
    const [valueKinds, resultKinds, errors, limits] = groups;
    const code = (group, name) => {
      const found = group.get(name);
      if (found === undefined) throw new Error(`voltaryx.wasm does not name the code ${name}`);
      return found;
    };
    this.kind = {};
    for (const name of ["Missing", "Number", "Text", "Boolean", "Error", "Empty", "Array"]) this.kind[name] = code(valueKinds, name);
    this.resultKind = {};
    for (const name of ["Number", "Text", "Error", "Column"]) this.resultKind[name] = code(resultKinds, name);
    this.maxCells = code(limits, "cells");
    this.maxArguments = code(limits, "arguments");
    this.textCapacity = code(limits, "text");
    this.omitted = code(limits, "omitted");
    // Excel's error values: code in a value record, text in a cell.
    this.errorCodes = new Map();
    this.errors = new Map();
    for (const [text, errorCode] of errors) {
      this.errorCodes.set(text, errorCode);
      this.errors.set(errorCode, new ExcelError(text));
    }
    this.VALUE = code(errors, "#VALUE!");
    this.NUM = code(errors, "#NUM!");
    this.valueError = this.errors.get(this.VALUE);
    this.numError = this.errors.get(this.NUM);
    this.nameError = this.errors.get(code(errors, "#NAME?"));
  }

  // Views of the module's memory; made again when the memory has grown
  // (growing detaches the old buffer, and every view of it reads as empty).
  views() {
    const buffer = this.memory.buffer;
    this.numbers = new Float64Array(buffer, this.framePointers.numbers, this.maxArguments);
    this.result = new Float64Array(buffer, this.framePointers.result, 3);
    this.text = new Uint16Array(buffer, this.framePointers.text, this.textCapacity);
  }

  terminatedText(pointer) {
    const units = new Uint16Array(this.memory.buffer);
    let end = pointer / 2;
    while (units[end] !== 0) ++end;
    return decodeText(units, pointer / 2, end - pointer / 2);
  }

  catalogueText(row, column) {
    return this.terminatedText(this.exports.voltaryx_function_text(row, column));
  }

  rowOf(name) {
    return this.byName.get(name) ?? this.byName.get(String(name).toUpperCase());
  }

  // The error of a record's code; a code that is none of Excel's is a record
  // nobody can read, #VALUE! as the command-line tool shows it.
  errorOfCode(code) {
    return this.errors.get(code) ?? this.valueError;
  }

  errorCodeOf(value) {
    if (value === null || typeof value !== "object") return undefined;
    return this.errorCodes.get(value.code);
  }

  // A worksheet value as a B argument: a number, or the error that Excel
  // answers without calling the function.
  numberArgument(value) {
    if (value === null || value === undefined) return 0; // omitted, or an empty cell
    switch (typeof value) {
      case "number":
        return value;
      case "boolean":
        return value ? 1 : 0;
      case "string": {
        const number = parseNumberText(value);
        return number === undefined ? this.valueError : number;
      }
      default:
        break;
    }
    const code = this.errorCodeOf(value);
    if (code !== undefined) return this.errors.get(code);
    if (Array.isArray(value)) {
      // A range or array in one cell's place gives its first element.
      const first = Array.isArray(value[0]) ? value[0] : value;
      if (first.length > 0 && !Array.isArray(first[0])) return this.numberArgument(first[0]);
    }
    return this.valueError;
  }

  // A worksheet value as the number of a B or H argument (`letter`): the
  // number the frame takes, or the error that Excel answers without calling
  // the function.
  numberSlot(value, letter) {
    let x = typeof value === "number" ? value : this.numberArgument(value);
    if (typeof x !== "number") return x;
    // No worksheet value is infinite or not a number.
    if (x - x !== 0) return this.numError;
    if (letter === H) {
      x = roundHalfAway(x);
      if (!(x >= 0 && x <= 65535)) return this.numError;
    }
    return x;
  }

  // The function of catalogue row `fn` called with its numbers (fn.numbers):
  // each argument converted into `x`, then the function called. The
  // kind of its result (in the frame), or the ExcelError that Excel answers
  // without calling the function.
  runDirect(fn, args, x) {
    const count = fn.count;
    const given = args.length;
    if (!(given <= count)) return this.valueError;
    const letters = fn.letters;
    for (let i = 0; i < count; ++i) {
      const number = this.numberSlot(i < given ? args[i] : undefined, letters[i]);
      if (typeof number !== "number") return number; // Excel answers the first argument it cannot convert
      x[i] = number;
    }
    this.exports.voltaryx_call_numbers(fn.row, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
    return this.exports.voltaryx_number_kind();
  }

  // Converts the arguments of catalogue row `fn` into the frame and runs the
  // function: the kind of its result (in the frame), or the ExcelError that
  // Excel answers without calling it.
  run(fn, args) {
    const count = fn.count;
    const given = args.length;
    if (!(given <= count)) return this.valueError;
    let numbers = this.numbers;
    if (numbers.length === 0) {
      this.views();
      numbers = this.numbers;
    }
    const letters = fn.letters;
    for (let i = 0; i < count; ++i) {
      const letter = letters[i];
      if (letter === U) continue;
      // (Reading past an array's end is slow in some engines.)
      const x = this.numberSlot(i < given ? args[i] : undefined, letter);
      if (typeof x !== "number") return x; // Excel answers the first argument it cannot convert
      numbers[i] = x;
    }
    if (fn.records && !this.writeRecords(fn, args)) return this.valueError; // the module's heap is exhausted
    return this.exports.voltaryx_call(fn.row);
  }

  // The result in the frame of kind `kind` as a cell shows it.
  cellOf(kind) {
    let result = this.result;
    if (result.length === 0) {
      this.views();
      result = this.result;
    }
    const kinds = this.resultKind;
    if (kind === kinds.Number) return shownNumber(result[0], this.numError);
    if (kind === kinds.Text) return decodeText(this.text, 1, this.text[0]);
    if (kind === kinds.Column) {
      return [[shownNumber(result[0], this.numError)], [shownNumber(result[1], this.numError)], [shownNumber(result[2], this.numError)]];
    }
    return this.errorOfCode(result[0]);
  }

  // The cell of a result kind of run or runDirect, or the ExcelError they
  // answered.
  cellOrError(kind) {
    return typeof kind === "number" ? this.cellOf(kind) : kind;
  }

  // The function's result as the module gives it:
  //   { kind: "number", value }       a double, also infinite or NaN
  //   { kind: "text", value }
  //   { kind: "error", value }        an ExcelError
  //   { kind: "column", value: [a, b, c] }  three doubles, top to bottom
  // `args` are worksheet values in argument order; missing ones are omitted.
  evaluate(name, args = []) {
    try {
      const row = this.rowOf(name);
      if (row === undefined) return { kind: "error", value: this.nameError };
      const fn = this.rows[row];
      const kind = fn.numbers ? this.runDirect(fn, args, this.scratch) : this.run(fn, args);
      if (typeof kind !== "number") return { kind: "error", value: kind };
      if (this.result.length === 0) this.views();
      const kinds = this.resultKind;
      if (kind === kinds.Number) return { kind: "number", value: this.result[0] };
      if (kind === kinds.Text) return { kind: "text", value: decodeText(this.text, 1, this.text[0]) };
      if (kind === kinds.Column) return { kind: "column", value: Array.from(this.result) };
      return { kind: "error", value: this.errorOfCode(this.result[0]) };
    } catch {
      return { kind: "error", value: this.valueError };
    }
  }

  // The function's result as a cell shows it: a number, a text, an
  // ExcelError, or the three-row column [[a], [b], [c]] that spills. A
  // number that is infinite or NaN shows #NUM!, as Excel shows it.
  call(name, args = []) {
    try {
      const row = this.rowOf(name);
      return row === undefined ? this.nameError : this.bound(row)(args);
    } catch {
      return this.valueError;
    }
  }

  // The function `name` as a JavaScript function of an argument list that
  // answers as call(name, args) does, without looking the name up at each
  // call; undefined for a name the module does not have.
  caller(name) {
    const row = this.rowOf(name);
    return row === undefined ? undefined : this.bound(row);
  }

  bound(row) {
    let bound = this.callers[row];
    if (bound === undefined) {
      const fn = this.rows[row];
      bound = fn.numbers
        ? directCaller(this, fn, new Float64Array(8))
        : (args) => {
            try {
              return this.cellOrError(this.run(fn, args));
            } catch {
              return this.valueError;
            }
          };
      this.callers[row] = bound;
    }
    return bound;
  }

  // The value list of the U arguments of one call, written straight into
  // the module's memory: first measured (value pairs and text units, each
  // array's shape checked), then the room taken at once and filled. An
  // array that is no rectangle of values, or has more cells than the module
  // takes, is the error #VALUE! in its argument's place, refused before
  // anything is allocated for it. False when the module's heap is exhausted.
  writeRecords(fn, args) {
    const letters = fn.letters;
    const shapes = this.shapes;
    const given = args.length;
    let pairs = 0;
    let units = 0;
    for (let i = 0; i < given; ++i) {
      if (letters[i] !== U) continue;
      const value = args[i];
      if (value === undefined || value === null) continue; // omitted: no value pair
      const shape = Array.isArray(value) ? this.shapeOf(value) : null;
      shapes[i] = shape;
      if (shape === null) {
        pairs += 1;
        if (typeof value === "string") units += Math.min(value.length, MAX_TEXT) + 1;
        continue;
      }
      if (shape.rows === undefined) {
        pairs += 1; // an error in the argument's place
        continue;
      }
      pairs += 2 + shape.rows.length * shape.columns;
      for (const row of shape.rows) {
        for (let j = 0; j < shape.columns; ++j) {
          const element = row[j];
          if (typeof element === "string") units += Math.min(element.length, MAX_TEXT) + 1;
        }
      }
    }
    if (units > MAX_TEXT_UNITS) return false;
    const exports = this.exports;
    const valuesPointer = exports.voltaryx_values(pairs);
    // Without texts the pool is left as it is: no pair of this call names it.
    const textsPointer = units > 0 ? exports.voltaryx_texts(units) : 0;
    if (valuesPointer === 0 || (units > 0 && textsPointer === 0)) return false;
    // The views of the last call serve again while the module hands out the
    // same room and the memory has not grown (a view of grown memory is empty).
    const writer = this.writer;
    if (valuesPointer !== writer.valuesPointer || pairs * 2 > writer.values.length) {
      writer.values = new Float64Array(this.memory.buffer, valuesPointer, pairs * 2);
      writer.valuesPointer = valuesPointer;
    }
    if (textsPointer !== writer.textsPointer || units > writer.units.length) {
      writer.units = new Uint16Array(this.memory.buffer, textsPointer, units);
      writer.textsPointer = textsPointer;
    }
    writer.pair = 0;
    writer.unit = 0;
    writer.unitCount = units;
    writer.pairCount = pairs;
    if (this.numbers.length === 0) this.views();
    const numbers = this.numbers;
    const kinds = this.kind;
    for (let i = given; i < fn.count; ++i) if (letters[i] === U) numbers[i] = this.omitted;
    for (let i = 0; i < given; ++i) {
      if (letters[i] !== U) continue;
      const value = args[i];
      if (value === undefined || value === null) {
        numbers[i] = this.omitted;
        continue;
      }
      const shape = shapes[i];
      shapes[i] = null;
      numbers[i] = writer.pair;
      if (shape === null) {
        this.writeScalar(writer, value, kinds.Missing);
      } else if (shape.rows === undefined) {
        this.writePair(writer, kinds.Error, this.VALUE);
      } else {
        this.writePair(writer, kinds.Array, shape.rows.length);
        this.writePair(writer, shape.columns, 0);
        for (const row of shape.rows) {
          for (let j = 0; j < shape.columns; ++j) this.writeScalar(writer, row[j], kinds.Empty);
        }
      }
    }
    return true;
  }

  // An array argument (rows of values, or one row) as { rows, columns }, or
  // {} when it is no rectangle or holds more cells than the module takes.
  shapeOf(value) {
    const rows = value.length > 0 && value.every(Array.isArray) ? value : [value];
    const columns = rows[0].length;
    if (columns === 0 || rows.some((row) => row.length !== columns)) return {};
    if (rows.length * columns > this.maxCells) return {};
    return { rows, columns };
  }

  // One pair, only within the room measured for this call (a kept view may
  // be longer): a value that changed since it was measured (a getter) is
  // not written, and the module refuses the pair index beyond its room.
  writePair(writer, kind, value) {
    const at = writer.pair++;
    if (at >= writer.pairCount) return;
    writer.values[2 * at] = kind;
    writer.values[2 * at + 1] = value;
  }

  // `none` is what null and undefined stand for: an omitted argument, or an
  // empty cell inside a range.
  writeScalar(writer, value, none) {
    const kind = this.kind;
    if (value === null || value === undefined) return this.writePair(writer, none, 0);
    switch (typeof value) {
      case "number":
        // No cell holds an infinite number or a NaN.
        return value - value === 0 ? this.writePair(writer, kind.Number, value) : this.writePair(writer, kind.Error, this.NUM);
      case "boolean":
        return this.writePair(writer, kind.Boolean, value ? 1 : 0);
      case "string": {
        const length = Math.min(value.length, MAX_TEXT);
        // Room as measured; a text that grew since (a getter) is not written.
        if (writer.unit + length + 1 > writer.unitCount) return this.writePair(writer, kind.Error, this.VALUE);
        this.writePair(writer, kind.Text, writer.unit);
        const units = writer.units;
        units[writer.unit++] = length;
        for (let i = 0; i < length; ++i) units[writer.unit++] = value.charCodeAt(i);
        return undefined;
      }
      default:
        break;
    }
    // Anything else (an array inside an array, an object) is no worksheet
    // value: #VALUE! as the add-in answers a record it does not read.
    return this.writePair(writer, kind.Error, this.errorCodeOf(value) ?? this.VALUE);
  }
}

// The caller of a function without U arguments: as Engine.runDirect, with
// the commonest arguments (finite numbers) converted inline, and the module
// called through the same entry for every function, so that the engines
// keep its call site monomorphic (one export per function made every call
// slower in V8). The arguments are passed as they are when there are as
// many as the function takes, which saves copying them through `x`; one
// call site per count of arguments passes them.
//
// Which arguments are selectors is one whole number of bits, bit i for
// argument i, read from the closure: every function's caller is this one
// closure, so V8 shares its optimised code among them all, and reading each
// function's letters array there made every call of a function with
// selectors cost about 1.6 times as much (in Node and Chromium).
function directCaller(engine, fn, x) {
  const { row, count, letters } = fn;
  const exports = engine.exports;
  let selectors = 0;
  for (let i = 0; i < count; ++i) if (letters[i] !== B) selectors |= 1 << i;
  return (args) => {
    try {
      const given = args.length;
      if (!(given <= count)) return engine.valueError;
      // As many finite numbers as the function takes, each selector already
      // whole and within 0..65535 (so that rounding keeps it): passed to the
      // module as they are, with no copy.
      if (given === count) {
        let i = 0;
        for (; i < given; ++i) {
          const value = args[i];
          if (typeof value !== "number" || value - value !== 0) break;
          if (((selectors >> i) & 1) !== 0 && !(value >= 0 && value <= 65535 && Math.trunc(value) === value)) break;
        }
        if (i === given) {
          let y;
          switch (given) {
            case 0: y = exports.voltaryx_call_numbers(row, 0, 0, 0, 0, 0, 0, 0, 0); break;
            case 1: y = exports.voltaryx_call_numbers(row, args[0], 0, 0, 0, 0, 0, 0, 0); break;
            case 2: y = exports.voltaryx_call_numbers(row, args[0], args[1], 0, 0, 0, 0, 0, 0); break;
            case 3: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], 0, 0, 0, 0, 0); break;
            case 4: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], args[3], 0, 0, 0, 0); break;
            case 5: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], args[3], args[4], 0, 0, 0); break;
            case 6: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], args[3], args[4], args[5], 0, 0); break;
            case 7: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], args[3], args[4], args[5], args[6], 0); break;
            default: y = exports.voltaryx_call_numbers(row, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]); break;
          }
          return y - y === 0 ? y : engine.cellOf(exports.voltaryx_number_kind());
        }
      }
      for (let i = 0; i < given; ++i) {
        const value = args[i];
        if (typeof value !== "number" || value - value !== 0) return engine.cellOrError(engine.runDirect(fn, args, x));
        if (letters[i] === B) {
          x[i] = value;
        } else {
          // roundHalfAway within 0..65535, written out: -0.5 < value < 65535.5.
          if (!(value > -0.5 && value < 65535.5)) return engine.numError;
          const whole = Math.trunc(value);
          x[i] = value - whole >= 0.5 ? whole + 1 : whole;
        }
      }
      // Omitted: 0, for B and H alike.
      for (let i = given; i < count; ++i) x[i] = 0;
      const y = exports.voltaryx_call_numbers(row, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
      return y - y === 0 ? y : engine.cellOf(exports.voltaryx_number_kind());
    } catch {
      return engine.valueError;
    }
  };
}

function shownNumber(x, numError) {
  return x - x === 0 ? x : numError;
}

// Compiles and starts the module once. `source` is a URL (string or URL) to
// fetch, or the module's bytes (an ArrayBuffer or a typed array). The bytes
// must carry the seal of their build; a damaged module is refused.
export async function loadEngine(source) {
  let bytes = source;
  if (typeof source === "string" || (typeof URL !== "undefined" && source instanceof URL)) {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`${source}: ${response.status} ${response.statusText}`);
    bytes = await response.arrayBuffer();
  }
  const { instance } = await WebAssembly.instantiate(unsealed(bytesOf(bytes)), {});
  return new Engine(instance);
}
