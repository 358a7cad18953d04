// Runs the page's benchmark (web/benchmark.html) in the distribution's
// Chromium, headless and held to one core, and prints its figures:
//   node tests/web/benchmark.mjs [SECONDS]      (after tools/build)
import { fileURLToPath } from "node:url";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { browserArgs, browserPath } from "./browser.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const seconds = Number(process.argv[2] ?? 3);
const { server, address } = await serve(resolve(root, "build/web"));
// The browser and every process it starts held to the first core: it is
// started through a script that runs it under taskset.
const scratch = mkdtempSync(join(tmpdir(), "page-benchmark-"));
const pinned = join(scratch, "browser");
writeFileSync(pinned, `#!/bin/sh\nexec /usr/bin/taskset -c 0 '${browserPath()}' "$@"\n`, { mode: 0o755 });
const browser = await chromium.launch({ executablePath: pinned, args: browserArgs() });
try {
  const page = await browser.newPage({ viewport: { width: 1600, height: 1700 } });
  await page.goto(`${address}benchmark.html?seconds=${seconds}`);
  await page.waitForFunction(() => document.body.dataset.result !== undefined, null, { timeout: (seconds * 4 + 60) * 1000 });
  const result = JSON.parse(await page.evaluate(() => document.body.dataset.result));
  if (result.error) throw new Error(result.error);
  const ms = (v) => `${v.toFixed(2)} ms`;
  console.log(`whole-panel update:               ${(result.update_ms * 1000).toFixed(1)} µs`);
  console.log(`whole-panel frame (update + draw): day ${ms(result.frame_day_ms)} (${result.fps_day.toFixed(0)} a second), ` +
    `night ${ms(result.frame_night_ms)} (${result.fps_night.toFixed(0)} a second)`);
  console.log(`frame of one update (only what changed drawn): day ${ms(result.frame_day_update_ms)}, ` +
    `night ${ms(result.frame_night_update_ms)}; a frame where nothing changed: ${ms(result.frame_idle_ms)}`);
  console.log(`browser: ${result.agent}`);
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
