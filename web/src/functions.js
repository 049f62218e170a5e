// The custom functions of the web add-in: every function of functions.json
// associated with its id, computed by voltaryx.wasm through engine.js.
// Error values become CustomFunctions.Error with the matching error code,
// and nothing throws out of a custom function: what cannot be computed is
// an error value in the cell.
//
// Loaded as an ES module by the add-in's page in Excel's shared runtime;
// voltaryx.wasm and functions.json lie beside this file.
import { ExcelError, loadEngine } from "./engine.js";

// Excel's error texts and the members of CustomFunctions.ErrorCode.
const ERROR_CODES = {
  "#VALUE!": "invalidValue",
  "#NUM!": "invalidNumber",
  "#DIV/0!": "divisionByZero",
  "#N/A": "notAvailable",
  "#NULL!": "nullReference",
  "#REF!": "invalidReference",
  "#NAME?": "invalidName",
};

function customError(code, message) {
  const member = ERROR_CODES[code] ?? "invalidValue";
  return new CustomFunctions.Error(CustomFunctions.ErrorCode[member], message);
}

// A result of engine.js as the custom function returns it.
function toCell(value) {
  if (value instanceof ExcelError) return customError(value.code);
  if (Array.isArray(value)) return value.map(toCell);
  return value;
}

// The JavaScript function for one entry of functions.json. Excel passes one
// value per declared parameter (null or undefined when omitted), the values
// of a repeating last parameter as one array, and an invocation object
// after them, which the functions do not need.
function customFunction(engine, metadata, loadFailure) {
  const parameters = metadata.parameters ?? [];
  const count = parameters.length;
  const repeating = count > 0 && parameters[count - 1].repeating === true;
  return (...given) => {
    if (engine === null) return customError("#N/A", loadFailure);
    try {
      let values = given.slice(0, count);
      if (repeating) {
        const rest = values[count - 1];
        values = values.slice(0, count - 1).concat(Array.isArray(rest) ? rest : [rest]);
      }
      return toCell(engine.call(metadata.id, values));
    } catch (error) {
      return customError("#VALUE!", String(error?.message ?? error));
    }
  };
}

async function fetchJson(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response.json();
}

// Loads the module and the metadata once and associates every function.
// When the module cannot be loaded the functions still exist and show #N/A
// with the reason, rather than Excel's #NAME? for a function it lost.
async function associateAll() {
  const metadata = await fetchJson(new URL("./functions.json", import.meta.url));
  let engine = null;
  let failure = "";
  try {
    engine = await loadEngine(new URL("./voltaryx.wasm", import.meta.url));
  } catch (error) {
    failure = `无法加载计算模块：${String(error?.message ?? error)}`;
    console.error(failure);
  }
  for (const entry of metadata.functions) {
    CustomFunctions.associate(entry.id, customFunction(engine, entry, failure));
  }
}

export const ready = associateAll().catch((error) => {
  console.error(`Voltaryx custom functions not associated: ${String(error?.message ?? error)}`);
});
