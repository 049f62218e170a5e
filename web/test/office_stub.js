// A stand-in for the Office JavaScript runtime, enough to run the add-in's
// custom functions and task pane outside Excel: CustomFunctions.associate,
// CustomFunctions.Error and ErrorCode, Office.onReady, and Excel.run with a
// selected range whose formulas can be set. It is a plain script (no imports,
// no exports), so a page can load it with <script src> and Node can import it
// for its side effect; either way it installs itself on globalThis.
//
// What the add-in did is kept in globalThis.officeStub for tests to read:
//   officeStub.functions  Map of custom-function id -> associated function
//   officeStub.selection  the selected range: { address, formulas, values }
//   officeStub.syncs      how many times context.sync() was called
(function install(global) {
  "use strict";

  const ErrorCode = Object.freeze({
    divisionByZero: "#DIV/0!",
    invalidName: "#NAME?",
    invalidNumber: "#NUM!",
    invalidReference: "#REF!",
    invalidValue: "#VALUE!",
    notAvailable: "#N/A",
    nullReference: "#NULL!",
  });
  const knownCodes = new Set(Object.values(ErrorCode));

  class CustomFunctionsError extends Error {
    constructor(code, message) {
      if (!knownCodes.has(code)) {
        throw new TypeError("unknown custom function error code: " + String(code));
      }
      super(message === undefined ? code : message);
      this.name = "CustomFunctions.Error";
      this.code = code;
    }
  }

  const state = {
    functions: new Map(),
    selection: { address: "A1", formulas: [[""]], values: [[""]] },
    syncs: 0,
    reset() {
      state.functions.clear();
      state.selection = { address: "A1", formulas: [[""]], values: [[""]] };
      state.syncs = 0;
    },
  };

  function associate(idOrMappings, fn) {
    const add = (id, f) => {
      if (typeof id !== "string" || id === "" || typeof f !== "function") {
        throw new TypeError("associate needs an id and a function");
      }
      const key = id.toUpperCase();
      if (state.functions.has(key)) {
        throw new Error("custom function associated twice: " + key);
      }
      state.functions.set(key, f);
    };
    if (typeof idOrMappings === "object" && idOrMappings !== null) {
      for (const [id, f] of Object.entries(idOrMappings)) add(id, f);
    } else {
      add(idOrMappings, fn);
    }
  }

  // A range proxy as Excel.run hands out: property writes go to the stub's
  // selection at once, which is what the tests read after context.sync().
  function selectedRange() {
    return {
      get address() { return state.selection.address; },
      get formulas() { return state.selection.formulas; },
      set formulas(rows) {
        if (!Array.isArray(rows) || !rows.every(Array.isArray)) {
          throw new TypeError("formulas must be a two-dimensional array");
        }
        state.selection.formulas = rows.map((row) => row.slice());
        state.selection.values = rows.map((row) => row.slice());
      },
      get values() { return state.selection.values; },
      load() { return this; },
      select() {},
      // The stub's selection is one cell: its top left cell is itself.
      getCell(row, column) {
        if (row !== 0 || column !== 0) throw new RangeError("the stub's selection is one cell");
        return this;
      },
    };
  }

  const context = {
    workbook: { getSelectedRange: selectedRange },
    sync() { state.syncs += 1; return Promise.resolve(); },
  };

  global.CustomFunctions = { associate, Error: CustomFunctionsError, ErrorCode };
  global.Office = {
    HostType: { Excel: "Excel" },
    PlatformType: { OfficeOnline: "OfficeOnline", Mac: "Mac" },
    onReady(callback) {
      const info = { host: "Excel", platform: "OfficeOnline" };
      return Promise.resolve().then(() => {
        if (typeof callback === "function") callback(info);
        return info;
      });
    },
    actions: { associate() {} },
  };
  global.Excel = {
    run(batch) {
      return Promise.resolve().then(() => batch(context));
    },
  };
  global.officeStub = state;
})(globalThis);
