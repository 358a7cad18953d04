// The picture of docs/views.md: two served screens of one aircraft side by
// side, the captain's instruments and the engines, as two pages opened on
// one `bench serve` draw them after the panel lights are switched on.
//
//   node tests/web/views_picture.mjs docs/views.png     (after tools/build)
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { browserPath, browserArgs } from "./browser.mjs";
import { startServer } from "./served.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const out = process.argv[2] ?? join(root, "docs/views.png");
const { child: server, address } = await startServer(join(root, "build/native/bench/bench"), join(root, "panel/trijet.toml"));
const browser = await chromium.launch({ executablePath: browserPath(), args: browserArgs() });
try {
  const shots = [];
  const pages = [];
  for (const view of ["captain", "engines"]) {
    const page = await browser.newPage({ viewport: { width: 900, height: 700 }, deviceScaleFactor: 1 });
    await page.goto(`${address}?remote&view=${view}`);
    await page.waitForFunction(() => window.remote?.view && window.remote.received > 0);
    pages.push(page);
  }
  // Throttles up and the panel lights on, from the first screen.
  await pages[0].evaluate(() => {
    window.remote.send("set throttles 0.6");
    window.remote.send("click 573 49");
  });
  await pages[0].waitForTimeout(3000);
  for (const page of pages) {
    const png = await page.evaluate(() => document.getElementById("panel").toDataURL("image/png"));
    shots.push(png);
  }
  const joined = await pages[0].evaluate(async (shots) => {
    const images = await Promise.all(shots.map((s) => fetch(s).then((r) => r.blob()).then(createImageBitmap)));
    const gap = 16;
    const c = new OffscreenCanvas(images.reduce((w, i) => w + i.width, gap * (images.length + 1)), Math.max(...images.map((i) => i.height)) + 2 * gap);
    const g = c.getContext("2d");
    g.fillStyle = "#222426";
    g.fillRect(0, 0, c.width, c.height);
    let x = gap;
    for (const i of images) {
      g.drawImage(i, x, gap);
      x += i.width + gap;
    }
    const blob = await c.convertToBlob({ type: "image/png" });
    return Array.from(new Uint8Array(await blob.arrayBuffer()));
  }, shots);
  writeFileSync(out, Buffer.from(joined));
  console.log(`${out}: two views side by side`);
} finally {
  await browser.close();
  server.kill("SIGTERM");
}
