// The add-in's local HTTPS server (web/serve.py) for the tests that load the
// site in headless Chromium: on a free port, with a certificate of its own
// in a fresh folder, which stop() removes with the server.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const serve = join(dirname(fileURLToPath(import.meta.url)), "..", "serve.py");

// { address: a promise of the base address ("https://localhost:PORT/"), stop }
export function startServer(site) {
  const certDir = mkdtempSync(join(tmpdir(), "voltaryx-cert-"));
  const server = spawn("/usr/bin/python3", [serve, "--root", site, "--port", "0", "--cert-dir", certDir], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = new Promise((resolve, reject) => {
    server.stdout.once("data", (chunk) => resolve(String(chunk).trim().split("\n")[0]));
    server.once("exit", (code) => reject(new Error(`the server exited with ${code}`)));
  });
  const stop = () => {
    server.kill();
    rmSync(certDir, { recursive: true, force: true });
  };
  return { address, stop };
}
