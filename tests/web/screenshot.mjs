// The README's picture of the page, taken by the distribution's Chromium,
// headless: the page as a visitor first sees it, then at night with the
// panel lights switched on by a click on their knob.
//   node tests/web/screenshot.mjs OUT.png      (after tools/build)
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { browserArgs, browserPath } from "./browser.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const out = process.argv[2];
if (!out) {
  console.error("usage: screenshot.mjs OUT.png");
  process.exit(2);
}
const { server, address } = await serve(resolve(root, "build/web"));
const browser = await chromium.launch({ executablePath: browserPath(), args: browserArgs() });
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1180 } });
  await page.goto(`${address}?scenario=panel/scenarios/night_departure.toml`);
  await page.waitForFunction(() => document.body.dataset.ready !== undefined);
  await page.keyboard.press("n");
  const knob = await page.evaluate(() => {
    const g = window.page.bench.gauges.find((g) => g.module === "zanth_overhead");
    const c = document.getElementById("panel");
    const r = c.getBoundingClientRect();
    const k = r.width / c.width;
    return { x: r.left + (g.x + 38.5) * k, y: r.top + (g.y + 25.5) * k };
  });
  await page.mouse.click(knob.x, knob.y);
  await page.waitForTimeout(500);
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
