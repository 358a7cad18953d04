// What a served screen is sent: scenes and bytes a second for a few views,
// counted by a WebSocket in Chromium over three seconds after the first.
//
//   node tests/web/served_rate.mjs     (after tools/build)
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { browserPath, browserArgs } from "./browser.mjs";
import { startServer } from "./served.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const { child: server, address } = await startServer(join(root, "build/native/bench/bench"), join(root, "panel/trijet.toml"));
const browser = await chromium.launch({ executablePath: browserPath(), args: browserArgs() });
try {
  const page = await browser.newPage();
  await page.goto(`${address}?view=zanth_compass`);
  for (const view of ["show captain", "show overhead", "show engines", "panel"]) {
    const rate = await page.evaluate(async ({ view, url }) => {
      const s = new WebSocket(url, "zanth-panel");
      let bytes = 0, scenes = 0, start = 0;
      s.onopen = () => s.send(view);
      s.onmessage = (e) => {
        if (!start) start = performance.now();
        if (performance.now() - start < 1000) return;
        bytes += e.data.length;
        if (e.data.includes('"type":"scene"')) ++scenes;
      };
      await new Promise((done) => setTimeout(done, 4000));
      s.close();
      return { bytes: Math.round(bytes / 3), scenes: Math.round(scenes / 3) };
    }, { view, url: address.replace(/^http/, "ws") });
    console.log(`${view}: ${rate.scenes} scenes, ${(rate.bytes / 1000).toFixed(1)} KB a second`);
  }
} finally {
  await browser.close();
  server.kill("SIGTERM");
}
