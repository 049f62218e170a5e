// What the native command-line tool gives for the as-Excel cases, and
// whether a custom function's answer agrees with it: numbers to the bit,
// texts exactly, errors by their text. Shared by the tests that call the
// custom functions through Office's stand-in, through Microsoft's own
// runtime and through the task pane.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bitsOf } from "./raw_results.mjs";

// The lines `voltaryx --sheet SHEET [--raw] -` prints for the formulas.
function native(cli, formulas, sheet, raw) {
  const args = ["--sheet", sheet, ...(raw ? ["--raw"] : []), "-"];
  return execFileSync(cli, args, { input: formulas.join("\n") + "\n", encoding: "utf8" }).replace(/\n$/, "").split("\n");
}

// What the tool prints for each formula over the sheet `csv` (the text of
// a CSV file): { raw } with --raw, { shown } without, one line a formula.
export function nativeAnswers(cli, formulas, csv) {
  const work = mkdtempSync(join(tmpdir(), "voltaryx-native-"));
  try {
    const sheet = join(work, "sheet.csv");
    writeFileSync(sheet, csv);
    return { raw: native(cli, formulas, sheet, true), shown: native(cli, formulas, sheet, false) };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Excel's custom functions give no #REF! or #NAME? as a result: the add-in
// answers #VALUE! for them.
export const AS_RESULT = { "#REF!": "#VALUE!", "#NAME?": "#VALUE!" };

function sameNumber(shown, bits) {
  if (shown === "nan" || shown === "inf" || shown === "-inf") return false; // a cell shows #NUM!
  return shown.trim() !== "" && bitsOf(Number(shown)) === bits;
}

// `got` is { error }, { number: bits }, { text } or { rows: [[got]] }; `raw`
// and `shown` the tool's lines for the same formula with and without --raw.
export function agrees(got, raw, shown) {
  if ("error" in got) return (AS_RESULT[shown] ?? shown) === got.error;
  if ("number" in got) return sameNumber(raw, got.number);
  if ("text" in got) return raw === got.text;
  if ("rows" in got) {
    const rawParts = /^\{(.*)\}$/.exec(raw)?.[1].split(";") ?? [];
    const shownParts = /^\{(.*)\}$/.exec(shown)?.[1].split(";") ?? [];
    return got.rows.length === rawParts.length && got.rows.every((row, i) => row.length === 1 && agrees(row[0], rawParts[i], shownParts[i]));
  }
  return false;
}
