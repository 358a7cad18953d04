// Runs the page's benchmark (web/benchmark.html) in the distribution's
// Chromium, headless and held to one core, and prints its figures:
//   node tests/web/benchmark.mjs [SECONDS]      (after tools/build)
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { browserArgs, browserPath } from "./browser.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const seconds = Number(process.argv[2] ?? 3);
const { server, address } = await serve(resolve(root, "build/web"));
// taskset holds the browser and every process it starts to the first core.
const browser = await chromium.launch({
  executablePath: "/usr/bin/taskset",
  args: ["-c", "0", browserPath(), ...browserArgs()],
}).catch((error) => {
  console.warn(`taskset did not start the browser (${error.message.split("\n")[0]}); the figures are for every core`);
  return chromium.launch({ executablePath: browserPath(), args: browserArgs() });
});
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
  console.log(`browser: ${result.agent}`);
} finally {
  await browser.close();
  server.close();
}
