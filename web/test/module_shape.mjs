// voltaryx.wasm imports nothing (no WASI call at run time, no host) and
// exports exactly what engine.js calls: its memory, _initialize and the
// voltaryx_ entries.
//
//   node module_shape.mjs WASM
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const module = new WebAssembly.Module(readFileSync(process.argv[2]));
const engineSource = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "src", "engine.js"), "utf8");
const called = new Set([...engineSource.matchAll(/exports\.([A-Za-z_]\w*)/g)].map((match) => match[1]));
const exported = WebAssembly.Module.exports(module).map((entry) => entry.name);

const problems = [];
for (const entry of WebAssembly.Module.imports(module)) problems.push(`imports ${entry.module}.${entry.name} (${entry.kind})`);
for (const name of exported) if (!called.has(name)) problems.push(`exports ${name}, which engine.js does not call`);
for (const name of called) if (!exported.includes(name)) problems.push(`engine.js calls ${name}, which the module does not export`);
for (const problem of problems) console.log(problem);
if (problems.length === 0) console.log(`no imports; the ${exported.length} exports are those engine.js calls`);
process.exit(problems.length === 0 ? 0 : 1);
