// The browser the page's tests and benchmark drive: the distribution's
// Chromium, found on PATH (or CHROMIUM names it), never one a test tool
// downloads.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";

export function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error("no chromium on PATH; install the distribution's (tools/install-deps) or set CHROMIUM");
}

// Headless, and quiet on a machine with no network: no background
// connections, no component updates, no first-run work.
export function browserArgs() {
  return [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
}
