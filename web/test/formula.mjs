// Reads the formulas that the command-line tool evaluates (a call of one
// worksheet function whose arguments are numbers, "texts", TRUE, FALSE,
// error values, array constants such as {1,2;3,4} and omitted arguments)
// into the function name and the worksheet values that Excel would hand a
// custom function: numbers, strings, booleans, error values, rows of values,
// and undefined for an omitted argument.
import { ExcelError } from "../src/engine.js";

const TOKEN = /\s*(?:([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)|"((?:[^"]|"")*)"|(TRUE|FALSE)\b|(#NULL!|#DIV\/0!|#VALUE!|#REF!|#NAME\?|#NUM!|#N\/A|#GETTING_DATA)|([{};,()]))/iy;

export function parseFormula(text) {
  let at = 0;
  const source = text.trim().replace(/^=/, "");
  const head = /^([A-Za-z_][A-Za-z0-9_]*)\s*\(/.exec(source);
  if (head === null) throw new SyntaxError(`not a call: ${text}`);
  at = head[0].length;

  const next = () => {
    TOKEN.lastIndex = at;
    const match = TOKEN.exec(source);
    if (match === null) throw new SyntaxError(`unreadable at ${at + 1}: ${text}`);
    at = TOKEN.lastIndex;
    if (match[1] !== undefined) return { value: Number(match[1]) };
    if (match[2] !== undefined) return { value: match[2].replace(/""/g, '"') };
    if (match[3] !== undefined) return { value: match[3].toUpperCase() === "TRUE" };
    if (match[4] !== undefined) return { value: new ExcelError(match[4].toUpperCase()) };
    return { mark: match[5] };
  };
  const peek = () => {
    const saved = at;
    const token = next();
    at = saved;
    return token;
  };

  const array = () => {
    const rows = [[]];
    for (;;) {
      const token = next();
      if (token.mark !== undefined) throw new SyntaxError(`array element expected: ${text}`);
      rows[rows.length - 1].push(token.value);
      const mark = next().mark;
      if (mark === "}") return rows;
      if (mark === ";") rows.push([]);
      else if (mark !== ",") throw new SyntaxError(`',', ';' or '}' expected: ${text}`);
    }
  };

  const args = [];
  if (peek().mark === ")") {
    next();
  } else {
    for (;;) {
      const token = peek();
      if (token.mark === "," || token.mark === ")") {
        args.push(undefined);
      } else {
        next();
        args.push(token.mark === "{" ? array() : token.value);
        if (token.mark !== undefined && token.mark !== "{") throw new SyntaxError(`argument expected: ${text}`);
      }
      const mark = next().mark;
      if (mark === ")") break;
      if (mark !== ",") throw new SyntaxError(`',' or ')' expected: ${text}`);
    }
  }
  if (source.slice(at).trim() !== "") throw new SyntaxError(`text after the call: ${text}`);
  return { name: head[1], args };
}
