// The page in the distribution's Chromium, headless, driven over its
// DevTools protocol: it loads without an error, the panel-light knob lights
// every reader of "Light" at the next update, a scenario plays to its end,
// and its pictures match the PNG renderer's within the anti-aliasing
// tolerance of compare.mjs.
//
//   node --test tests/web/page_test.mjs     (after tools/build)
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

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const site = join(root, "build/web");
const bench = join(root, "build/native/bench/bench");
const layout = join(root, "panel/trijet.toml");
const knob = { module: "zanth_overhead", x: 38, y: 25 }; // the overhead panel's panel-light knob
// The gauges whose lit artwork follows "Light" (the compass owns it).
const lightReaders = ["zanth_asi", "zanth_compass", "zanth_engine", "zanth_fd", "zanth_gear", "zanth_overhead",
  "zanth_rad_alt", "zanth_rmi", "zanth_vsi"];

// Pictures of the page and of the PNG renderer agree, gauge by gauge, within
// the tolerance of compare.mjs.

let served, browser, scratch;

before(async () => {
  served = await serve(site);
  browser = await chromium.launch({ executablePath: browserPath(), args: browserArgs() });
  scratch = mkdtempSync(join(tmpdir(), "page-test-"));
});

after(async () => {
  await browser?.close();
  served?.server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A page at actual size, its console errors and uncaught errors collected.
// Tests that compare states open it with ?paused, so that no update runs
// but those they make.
async function openPage(query = "") {
  const page = await browser.newPage({ viewport: { width: 1700, height: 1800 }, deviceScaleFactor: 1 });
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(served.address + query);
  await page.waitForFunction(() => document.body.dataset.ready !== undefined, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => document.body.dataset.ready), "yes", `the page failed: ${errors.join("; ")}`);
  // Actual size: one canvas pixel to a CSS pixel.
  await page.evaluate(() => document.getElementById("fit").click());
  return { page, errors };
}

// The canvas drawn now in the page's state against a PNG file, in the page:
// the worst gauge's share of pixels that differ, and of those that match
// nothing near them.
async function compareWithPng(page, night, file) {
  return compareCanvas(page, { base64: readFileSync(file).toString("base64"), sameSize: true, night });
}

function expectClose(what, result) {
  assert.equal(result.size, undefined, `${what}: ${result.size}`);
  const percent = (share) => `${(share * 100).toFixed(3)}%`;
  assert.ok(result.direct.share <= tolerance.direct, `${what}: ${percent(result.direct.share)} of ${result.direct.module}'s pixels differ`);
  assert.ok(result.share <= tolerance.near, `${what}: ${percent(result.share)} of ${result.module}'s pixels match nothing near`);
}

function renderNative(name, args) {
  const file = join(scratch, `${name}.png`);
  execFileSync(bench, ["--panel", layout, ...args, "--png", file], { stdio: ["ignore", "ignore", "inherit"] });
  return file;
}

// Where a gauge's background point is on the screen (a panel point for no
// module), with the canvas at actual size.
async function screenPoint(page, { module, x, y }) {
  return page.evaluate(({ module, x, y }) => {
    const g = module ? window.page.bench.gauges.find((g) => g.module === module) : { x: 0, y: 0 };
    const r = document.getElementById("panel").getBoundingClientRect();
    return { x: r.left + g.x + x + 0.5, y: r.top + g.y + y + 0.5 };
  }, { module, x, y });
}

// Clicks a gauge's background point on the canvas, as a pilot would.
async function clickGauge(page, point) {
  const at = await screenPoint(page, point);
  await page.mouse.click(at.x, at.y);
}

test("the page loads the whole panel without an error", async () => {
  const { page, errors } = await openPage();
  const state = await page.evaluate(() => ({
    gauges: window.page.bench.gauges.map((g) => g.module),
    size: [window.page.bench.width, window.page.bench.height],
    canvas: [document.getElementById("panel").width, document.getElementById("panel").height],
  }));
  assert.equal(state.gauges.length, 16);
  assert.deepEqual(state.canvas, state.size);
  // The release the bench says it is.
  const version = execFileSync(bench, ["--version"], { encoding: "utf8" }).trim().replace(/^bench /, "");
  assert.equal(await page.textContent("#version"), `Zanth Trijet Panel ${version}`);
  // The pointer takes a mouse rectangle's cursor over one, and none elsewhere.
  const cursorAt = async (point) => {
    const at = await screenPoint(page, point);
    await page.mouse.move(at.x, at.y);
    return page.evaluate(() => document.getElementById("panel").style.cursor);
  };
  assert.notEqual(await cursorAt(knob), "", "no cursor over the panel-light knob");
  assert.equal(await cursorAt({ module: null, x: 2, y: 2 }), "", "a cursor over the bare panel");
  // The host runs on: simulated time passes at its update rate.
  await page.waitForFunction(() => window.page.bench.exports.page_seconds() >= 0.5);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the panel-light knob lights every reader of Light at the next update", async () => {
  const { page, errors } = await openPage("?paused");
  await page.keyboard.press("n"); // night, where the lit artwork shows
  const readers = () =>
    page.evaluate(() =>
      window.page.bench.gauges.map((g) => ({
        module: g.module,
        box: [g.x, g.y, g.width, g.height],
        bright: window.page.bench.exports.page_bright_count(g.index),
        shown: window.page.bench.exports.page_bright_shown(g.index),
      })),
    );
  const before = await readers();
  const lit = before.filter((r) => lightReaders.includes(r.module));
  assert.equal(lit.length, lightReaders.length, "every reader is on the panel");
  const shotBefore = await page.locator("#panel").screenshot();

  await clickGauge(page, knob);
  assert.equal(await page.evaluate(() => window.page.bench.named("Light")), 1);
  await page.evaluate(() => {
    window.page.bench.step();
    window.page.dirty = true;
  });
  await page.waitForFunction(() => !window.page.dirty); // drawn by the next display frame
  const afterKnob = await readers();
  for (const [k, r] of before.entries()) {
    if (lightReaders.includes(r.module)) assert.ok(afterKnob[k].shown > r.shown, `${r.module} shows no more lit artwork after the knob`);
    else assert.equal(afterKnob[k].shown, r.shown, `${r.module} does not read Light, yet its lit artwork changed`);
  }
  // On the screenshot, every reader's gauge is brighter.
  const shotAfter = await page.locator("#panel").screenshot();
  const lum = await page.evaluate(
    async ({ a, b, boxes }) => {
      const decode = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const c = new OffscreenCanvas(image.width, image.height);
        c.getContext("2d").drawImage(image, 0, 0);
        return c.getContext("2d");
      };
      const [ga, gb] = [await decode(a), await decode(b)];
      const mean = (g, [x, y, w, h]) => {
        const d = g.getImageData(x, y, w, h).data;
        let s = 0;
        for (let i = 0; i < d.length; i += 4) s += d[i] + d[i + 1] + d[i + 2];
        return s / (d.length / 4);
      };
      return boxes.map((box) => [mean(ga, box), mean(gb, box)]);
    },
    { a: shotBefore.toString("base64"), b: shotAfter.toString("base64"), boxes: lit.map((r) => r.box) },
  );
  lit.forEach((r, k) => assert.ok(lum[k][1] > lum[k][0] + 1, `${r.module}: ${lum[k][0]} before, ${lum[k][1]} after`));
  assert.deepEqual(errors, []);
  await page.close();
});

test("the keyboard drives the aircraft the window's keys drive", async () => {
  const { page, errors } = await openPage("?paused");
  const engine = () =>
    page.evaluate(() => {
      const g = window.page.bench.gauges.find((g) => g.module === "zanth_engine");
      return JSON.stringify(window.page.bench.scene(g.index, false).ops);
    });
  const before = await engine();
  for (let i = 0; i < 15; ++i) await page.keyboard.press("s");
  assert.match(await page.locator("#status").textContent(), /speed_target 150/);
  await page.keyboard.press("Shift+S");
  assert.match(await page.locator("#status").textContent(), /speed_target 140/);
  // Parked with the brake set: the thrust levers into reverse light the
  // reversers at the next update.
  await page.keyboard.press("Shift+T");
  assert.match(await page.locator("#status").textContent(), /throttles -5 %/);
  await page.keyboard.press("Period"); // one update while paused
  assert.notEqual(await engine(), before, "the engine instruments did not change");
  assert.deepEqual(errors, []);
  await page.close();
});

test("a scenario plays to its end state", async () => {
  const scenario = "panel/scenarios/night_departure.toml";
  const { page, errors } = await openPage(`?paused&scenario=${scenario}`);
  await page.click("#play");
  const end = await page.evaluate(() => {
    const e = window.page.bench.exports;
    let updates = 0;
    while (e.page_playing()) {
      window.page.step();
      ++updates;
    }
    return { updates, seconds: e.page_scenario_seconds(), end: e.page_scenario_end(), light: window.page.bench.named("Light") };
  });
  assert.ok(end.updates > 0 && end.seconds >= end.end, `stopped at ${end.seconds} s of ${end.end}`);
  assert.equal(end.light, 1, "the departure switches the panel lights on");
  // The page keeps the night the scenario left, as the window does.
  assert.equal(await page.evaluate(() => window.page.ambient()), true, "the departure ends by day");
  assert.equal(await page.locator("#ambient").textContent(), "Day");
  // The end state drawn as the renderer draws the run of the same scenario.
  expectClose("the departure's end", await compareWithPng(page, await page.evaluate(() => window.page.ambient()),
    renderNative("departure", ["--scenario", join(root, scenario)])));
  assert.deepEqual(errors, []);
  await page.close();
});

test("the page draws what the PNG renderer draws", async () => {
  const scenes = [
    { name: "day", night: false, args: ["--frames", "0"], act: async () => {} },
    { name: "night, panel lights off", night: true, args: ["--night", "--frames", "0"], act: async () => {} },
    {
      name: "night, panel lights on",
      night: true,
      args: ["--night", "--click", `${knob.module}:${knob.x},${knob.y}`, "--frames", "1"],
      act: async (page) => {
        await page.evaluate(({ module, x, y }) => {
          const g = window.page.bench.gauges.find((g) => g.module === module);
          window.page.bench.click(g.x + x, g.y + y);
          window.page.bench.step();
        }, knob);
      },
    },
    {
      name: "failures",
      night: false,
      args: ["--failure", "1", "--failure", "2", "--failure", "6", "--frames", "0"],
      query: "?paused&failures=1,2,6",
      act: async () => {},
    },
  ];
  for (const scene of scenes) {
    const { page, errors } = await openPage(scene.query ?? "?paused");
    await scene.act(page);
    const result = await compareWithPng(page, scene.night, renderNative(scene.name.replace(/\W+/g, "_"), scene.args));
    expectClose(scene.name, result);
    console.log(`${scene.name}: ${(result.direct.share * 100).toFixed(3)}% of ${result.direct.module}'s pixels differ, ` +
      `${(result.share * 100).toFixed(3)}% of ${result.module}'s match nothing near`);
    assert.deepEqual(errors, []);
    await page.close();
  }
});
