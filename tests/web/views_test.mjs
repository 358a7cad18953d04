// Views, touch and served screens in the distribution's Chromium, headless:
// a view shows only its gauges fitted to the screen in both directions; a
// tap is a click and a drag from a knob's rectangle turns it step by step;
// the on-screen levers move the aircraft; and two pages on one `bench
// serve` follow each other's clicks at the next update, each drawing what
// the PNG renderer draws of the same state.
//
//   node --test tests/web/views_test.mjs     (after tools/build)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { browserPath, browserArgs } from "./browser.mjs";
import { compareCanvas, tolerance } from "./compare.mjs";
import { startServer as startServedPanel } from "./served.mjs";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const site = join(root, "build/web");
const bench = join(root, "build/native/bench/bench");
const layout = join(root, "panel/trijet.toml");
const knob = { module: "zanth_overhead", x: 38, y: 25 }; // the panel-light knob
const overhead = { x: 535, y: 24 }; // the overhead panel's corner on the panel

let served, browser, scratch;

before(async () => {
  served = await serve(site);
  browser = await chromium.launch({ executablePath: browserPath(), args: browserArgs() });
  scratch = mkdtempSync(join(tmpdir(), "views-test-"));
});

after(async () => {
  await browser?.close();
  served?.server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openPage(address, { viewport = { width: 1280, height: 900 }, touch = false } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, hasTouch: touch });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.ready !== undefined, null, { timeout: 30000 });
  return { page, errors, context };
}

const canvasBox = (page) =>
  page.evaluate(() => {
    const c = document.getElementById("panel");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, shown: { x: r.left, y: r.top, width: r.width, height: r.height } };
  });

test("a view shows only its gauges, fitted to the screen in both directions", async () => {
  const cases = [
    // The captain's instruments: wider than high, at 1280 x 900.
    { query: "?view=captain", viewport: { width: 1280, height: 900 }, size: [819, 642], gauges: 5 },
    // Two modules by name, on a phone held sideways: the height binds.
    { query: "?gauges=zanth_asi,zanth_vsi", viewport: { width: 844, height: 390 }, size: [555, 642], gauges: 2 },
    // One small gauge alone grows to fill the width.
    { query: "?view=zanth_compass", viewport: { width: 800, height: 1280 }, size: [75, 30], gauges: 1 },
    // The whole panel, which at 1280 x 900 used to run below the fold.
    { query: "", viewport: { width: 1280, height: 900 }, size: [1496, 1519], gauges: 16 },
  ];
  for (const c of cases) {
    const { page, errors, context } = await openPage(served.address + c.query, { viewport: c.viewport });
    assert.equal(await page.evaluate(() => document.body.dataset.ready), "yes", errors.join("; "));
    const box = await canvasBox(page);
    assert.deepEqual([box.width, box.height], c.size, c.query);
    assert.equal(await page.evaluate(() => window.page.view.gauges.length), c.gauges, c.query);
    // Inside the screen in both directions, and touching it in one.
    const s = box.shown;
    assert.ok(s.x >= 0 && s.y >= 0 && s.x + s.width <= c.viewport.width + 0.5 && s.y + s.height <= c.viewport.height + 0.5,
      `${c.query}: shown at ${JSON.stringify(s)} in ${JSON.stringify(c.viewport)}`);
    const spare = Math.min(c.viewport.width - (s.x + s.width), c.viewport.height - (s.y + s.height));
    assert.ok(spare <= 40, `${c.query}: ${spare} px to spare on the tighter side`);
    // Its aspect is the view's.
    assert.ok(Math.abs(s.width / s.height - box.width / box.height) < 0.02, c.query);
    assert.deepEqual(errors, []);
    await context.close();
  }
  // Fullscreen (the button, and Enter to leave): the canvas alone, fitted
  // to the whole screen.
  {
    const { page, errors, context } = await openPage(served.address + "?view=overhead", { viewport: { width: 1024, height: 768 } });
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(200);
    const full = await canvasBox(page);
    assert.equal(await page.locator("header").isVisible(), false, "the header shows in fullscreen");
    assert.ok(Math.abs(full.shown.width - 1024) <= 1, `fullscreen: ${JSON.stringify(full.shown)}`);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(errors, []);
    await context.close();
  }
  // A view the layout lacks is one line on the page.
  const { page, context } = await openPage(served.address + "?view=copilot");
  assert.equal(await page.evaluate(() => document.body.dataset.ready), "failed");
  assert.match(await page.locator("#status").textContent(), /no view "copilot" in panel\/trijet\.toml; its views are captain/);
  await context.close();
});

test("a tap is a click, and a drag from a knob's rectangle turns it a step at a time", async () => {
  const { page, errors, context } = await openPage(served.address + "?view=lower&paused", { touch: true });
  // The altitude alert knob of the brake panel: its increase rectangle.
  const point = async (module, x, y) =>
    page.evaluate(({ module, x, y }) => {
      const g = window.page.view.gauges.find((g) => g.module === module);
      const c = document.getElementById("panel");
      const r = c.getBoundingClientRect();
      return { x: r.left + ((g.x + x + 0.5) * r.width) / c.width, y: r.top + ((g.y + y + 0.5) * r.height) / c.height };
    }, { module, x, y });
  const alert = () => page.evaluate(() => window.page.bench.named("Alt.Alert"));
  // Where the brake panel's rectangles step a value up, found by its cursors.
  const increase = await page.evaluate(() => {
    const g = window.page.bench.gauges.find((g) => g.module === "zanth_brake");
    for (let y = 0; y < g.height; y += 2)
      for (let x = 0; x < g.width; x += 2) if (window.page.bench.exports.page_cursor(g.x + x, g.y + y) === 1) return { x, y };
    return null;
  });
  assert.ok(increase, "the brake panel has a rectangle that steps a value up");
  const before = await alert();
  const at = await point("zanth_brake", increase.x + 2, increase.y + 2);
  await page.touchscreen.tap(at.x, at.y);
  assert.equal(await alert(), before + 100, "a tap on the knob is one click: one step of 100 ft");
  // A drag of five steps' travel, by touch: five more clicks there.
  const steps = 5;
  const drag = await page.evaluate(() => import("./controls.js").then((m) => m.dragStep));
  const client = await context.newCDPSession(page);
  const touch = (type, x, y) => client.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
  await touch("touchStart", at.x, at.y);
  for (let k = 1; k <= steps * 4; ++k) await touch("touchMove", at.x + (k * drag) / 4 + 0.01, at.y);
  await touch("touchEnd");
  assert.equal(await alert(), before + 100 * (1 + steps), "each step of the drag is one click on the rectangle");
  // The same with the mouse: press, drag three steps, release.
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  for (let k = 1; k <= 3; ++k) await page.mouse.move(at.x, at.y + k * drag + 0.01);
  await page.mouse.up();
  assert.equal(await alert(), before + 100 * (1 + steps + 1 + 3), "the press is a click, each step of the drag one more");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the on-screen levers move the throttles together and one by one, the gear and the flaps", async () => {
  const { page, errors, context } = await openPage(served.address + "?view=engines&paused&controls", { touch: true });
  const gear = () =>
    page.evaluate(() => {
      const b = window.page.bench;
      return JSON.stringify(b.scene(b.gauges.find((g) => g.module === "zanth_gear").index, false).ops.map((op) => op.matrix));
    });
  const gearBefore = await gear();
  const set = async (id, v) => page.locator(`#control-${id}`).evaluate((e, v) => {
    e.value = String(v);
    e.dispatchEvent(new Event("input"));
  }, v);
  await set("throttles", 0.5);
  assert.equal(await page.locator("#status").textContent(), "throttles +50 %");
  await set("throttle2", -0.25);
  assert.equal(await page.locator("#status").textContent(), "throttle2 -25 %");
  await page.locator("#control-gear-down").tap();
  assert.equal(await page.locator("#status").textContent(), "gear lever down");
  await page.locator("#control-flaps-15").tap();
  assert.equal(await page.locator("#status").textContent(), "flaps 15");
  // The gear panel shows the lever down and the flaps running to 15.
  await page.evaluate(() => {
    for (let k = 0; k < 60; ++k) window.page.bench.step();
  });
  assert.notEqual(await gear(), gearBefore, "the gear panel did not follow the levers");
  assert.deepEqual(errors, []);
  await context.close();
});

// `bench serve` of the shipped layout on a free loopback port.
const startServer = (args = []) => startServedPanel(bench, layout, args);

test("two pages on one server follow each other's clicks at the next update, drawn as the renderer draws", async () => {
  const server = await startServer();
  try {
    const open = async (query) => {
      const p = await openPage(server.address + query, { viewport: { width: 1000, height: 700 } });
      await p.page.waitForFunction(() => window.remote?.view && window.remote.received > 0);
      await p.page.evaluate(() => document.getElementById("fit").click()); // actual size
      return p;
    };
    const a = await open("?remote&view=overhead");
    const b = await open("?remote&gauges=zanth_overhead,zanth_compass,zanth_omi");
    // Night, from page b's keyboard: both pages follow.
    await b.page.keyboard.press("n");
    for (const p of [a, b]) await p.page.waitForFunction(() => window.remote.state.night === true);
    await b.page.waitForTimeout(200);
    const drawn = await b.page.evaluate(() => window.remote.draws);
    const shotBefore = await b.page.locator("#panel").screenshot();
    // Page a clicks the panel-light knob.
    const at = await a.page.evaluate(({ x, y }) => {
      const r = document.getElementById("panel").getBoundingClientRect();
      const box = window.remote.view.box;
      return { x: r.left + x - box.x + 0.5, y: r.top + y - box.y + 0.5 };
    }, { x: overhead.x + knob.x, y: overhead.y + knob.y });
    const clicked = Date.now();
    await a.page.mouse.click(at.x, at.y);
    // Page b shows it by the next update or two (30 a second), allowing for the browser's own frame.
    await b.page.waitForFunction((drawn) => window.remote.draws > drawn && window.remote.served.scenes.get(0).ops.some((op) => op.flags & 2), drawn, { timeout: 2000 });
    const took = Date.now() - clicked;
    assert.ok(took < 1000, `page b followed after ${took} ms`);
    await b.page.waitForTimeout(300); // every scene of the next update drawn
    const shotAfter = await b.page.locator("#panel").screenshot();
    assert.notDeepEqual(shotAfter, shotBefore, "page b's picture did not change");
    // Page b against the PNG renderer's picture of the same state: at night,
    // the knob clicked, one update.
    const png = join(scratch, "served.png");
    execFileSync(bench, ["--panel", layout, "--night", "--click", `${knob.module}:${knob.x},${knob.y}`, "--frames", "1", "--png", png],
      { stdio: ["ignore", "ignore", "inherit"] });
    const view = await b.page.evaluate(() => ({ box: window.remote.view.box, gauges: window.remote.view.gauges }));
    await b.page.evaluate(() => window.remote.painter.draw(window.remote.served.night));
    const result = await compareCanvas(b.page, { base64: readFileSync(png).toString("base64"), gauges: view.gauges, box: view.box });
    const percent = (share) => `${(share * 100).toFixed(3)}%`;
    assert.ok(result.direct.share <= tolerance.direct, `${percent(result.direct.share)} of ${result.direct.module}'s pixels differ`);
    assert.ok(result.share <= tolerance.near, `${percent(result.share)} of ${result.module}'s pixels match nothing near`);
    console.log(`served view: ${percent(result.direct.share)} of ${result.direct.module}'s pixels differ, ${percent(result.share)} match nothing near; followed in ${took} ms`);
    for (const p of [a, b]) {
      assert.deepEqual(p.errors, []);
      await p.context.close();
    }
  } finally {
    server.child.kill("SIGTERM");
  }
});

test("fifty served pages at once in one browser are each sent their view", async () => {
  const server = await startServer();
  try {
    const { page, context } = await openPage(server.address + "?view=zanth_compass");
    const sent = await page.evaluate(async (address) => {
      const url = address.replace(/^http/, "ws");
      const sockets = [];
      const got = await Promise.all(
        Array.from({ length: 50 }, (_, k) =>
          new Promise((done) => {
            const s = new WebSocket(url, "zanth-panel");
            sockets.push(s);
            const kinds = new Set();
            s.onopen = () => s.send(k % 2 ? "show captain" : "gauges zanth_omi");
            s.onmessage = (e) => {
              kinds.add(JSON.parse(e.data).type);
              if (kinds.has("scene")) done([...kinds].sort().join(","));
            };
            s.onclose = () => done("closed");
            setTimeout(() => done("late"), 10000);
          }),
        ),
      );
      for (const s of sockets) s.close();
      return got;
    }, server.address);
    assert.deepEqual(sent, Array(50).fill("hello,scene,state,view"));
    await context.close();
  } finally {
    server.child.kill("SIGTERM");
  }
});
