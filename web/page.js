// The page: the whole panel in a canvas, run by the bench host at its update
// rate and drawn at the display's frame rate; clicks go to the gauges'
// mouse rectangles, keys to the same aircraft and run as the window's.

import { Bench } from "./bench.js";
import { Painter } from "./canvas.js";
import { askedView, fitToScreen, localView, toggleFullscreen } from "./views.js";
import { addControls, controlsWanted, dragToTurn, stepping } from "./controls.js";

const layout = "panel/trijet.toml";
const $ = (id) => document.getElementById(id);

// The name a key has in the bench's key table (bench/flight_keys.h).
function keyName(event) {
  const named = { " ": "Space", Enter: "Enter", ArrowRight: "Right", ArrowLeft: "Left", ArrowUp: "Up", ArrowDown: "Down", Escape: "Escape" };
  if (event.code === "NumpadAdd") return "Keypad +";
  if (event.code === "NumpadSubtract") return "Keypad -";
  if (named[event.key]) return named[event.key];
  if (/^F\d+$/.test(event.key)) return event.key;
  if (event.key.length === 1) return event.key.toLowerCase();
  return null;
}

// A rectangle's cursor code (the gauges' mouse lists) as a pointer: a hand
// for a switch, a plus or a minus badge for a knob that steps.
const badge = (sign) =>
  `url("data:image/svg+xml,${encodeURIComponent(
    `<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><circle cx='10' cy='10' r='8' fill='#fff' stroke='#000' stroke-width='1.5'/>` +
      `<path d='M5 10h10${sign === "+" ? "M10 5v10" : ""}' stroke='#000' stroke-width='2.5'/></svg>`,
  )}") 10 10, pointer`;
const cursors = { 5: "pointer", 1: badge("+"), 2: badge("-") };

class Page {
  constructor(bench, painter) {
    this.bench = bench;
    this.painter = painter;
    this.night = false;
    this.dirty = true;
    this.last = null;
    this.owed = 0; // seconds of updates not yet made
    // Failure keys on from the start (?failures=1,6), as the host reads
    // them; F1 to F12 switch them.
    this.failures = new URLSearchParams(location.search).get("failures") ?? "";
  }

  // The ambient drawn. A playing scenario sets it as it goes, and it stays
  // as the scenario left it; N and the button switch it.
  ambient() {
    return this.night;
  }

  // One update now, paused or not, as "." makes it.
  step() {
    this.bench.step();
    this.followScenario();
    this.dirty = true;
  }

  followScenario() {
    const asked = this.bench.exports.page_scenario_night();
    if (asked >= 0 && (asked === 1) !== this.night) this.setNight(asked === 1);
  }

  start(scenario) {
    this.bench.start(layout, scenario, this.failures);
    // ?paused: no update until asked for (Space runs on, "." makes one).
    if (new URLSearchParams(location.search).has("paused")) this.bench.exports.page_pause(1);
    // ?view=NAME, ?gauges=A,B: only those gauges, in their box.
    this.view = localView(this.bench, askedView());
    this.painter.bench = this.view;
    const canvas = this.painter.canvas;
    canvas.width = this.view.box.width;
    canvas.height = this.view.box.height;
    this.painter.forget();
    this.dirty = true;
    this.say(`${this.bench.gauges.length} gauges loaded${scenario ? `; scenario ${scenario}` : ""}`);
  }

  say(text, error = false) {
    $("status").textContent = text;
    $("status").classList.toggle("error", error);
  }

  // Runs the host's updates owed since the last display frame, then draws.
  tick(now) {
    const rate = this.bench.updateRate;
    if (this.last !== null) this.owed = Math.min(this.owed + (now - this.last) / 1000, 0.25);
    this.last = now;
    let updates = 0;
    while (this.owed >= 1 / rate) {
      this.owed -= 1 / rate;
      this.bench.update();
      this.followScenario();
      ++updates;
    }
    if (updates > 0 || this.dirty) {
      this.painter.draw(this.ambient());
      this.dirty = false;
    }
    $("play").textContent = this.bench.exports.page_playing() ? "Stop" : "Play";
    $("pause").textContent = this.bench.exports.page_paused() ? "Run" : "Pause";
  }

  // The panel point under the pointer.
  pointAt(event) {
    const canvas = this.painter.canvas;
    const r = canvas.getBoundingClientRect();
    const box = this.view.box;
    return [
      box.x + Math.floor(((event.clientX - r.left) * canvas.width) / r.width),
      box.y + Math.floor(((event.clientY - r.top) * canvas.height) / r.height),
    ];
  }

  // The pointer takes the shape of the mouse rectangle's cursor under it.
  // The gauge and its background point under it are shown beside the status.
  hover(event) {
    const [x, y] = this.pointAt(event);
    const code = this.bench.exports.page_cursor(x, y);
    this.painter.canvas.style.cursor = cursors[code] ?? "";
    const g = this.bench.gauges[this.bench.exports.page_gauge_at(x, y)];
    $("where").textContent = g ? `${g.module} (${x - g.x}, ${y - g.y})` : `panel (${x}, ${y})`;
  }

  click(event) {
    const [x, y] = this.pointAt(event);
    if (!this.view.shows(x, y)) return;
    const record = this.bench.click(x, y);
    this.dirty = true;
    // Rectangles numbered from 1 in the mouse list, as the window says them.
    this.say(record >= 0 ? `click at (${x}, ${y}): mouse rectangle ${record + 1}` : `click at (${x}, ${y}): no mouse rectangle`);
  }

  key(event) {
    if (event.target instanceof HTMLSelectElement || event.ctrlKey || event.metaKey || event.altKey) return;
    const name = keyName(event);
    if (name === null) return;
    if (name === "Enter") {
      toggleFullscreen();
    } else if (name === "n") {
      this.toggleNight();
    } else if (name === "p") {
      this.play();
    } else {
      const said = this.bench.key(name, event.shiftKey);
      if (said === "") return;
      this.followScenario(); // the key may have made an update ("." does)
      this.say(said);
    }
    this.dirty = true;
    event.preventDefault();
  }

  // Plays the chosen scenario from its start, or stops it.
  play() {
    if (!this.bench.exports.page_has_scenario()) this.say("no scenario: choose one from the menu");
    else this.say(this.bench.key("p", false));
    this.dirty = true;
  }

  toggleNight() {
    this.setNight(!this.night);
  }

  setNight(night) {
    this.night = night;
    $("ambient").textContent = night ? "Day" : "Night";
    this.dirty = true;
  }
}

async function main() {
  const bench = await Bench.open();
  const painter = new Painter(bench, $("panel"));
  await painter.loadFonts();
  $("panel").classList.add("fit");
  fitToScreen($("panel"));
  $("fullscreen").addEventListener("click", () => toggleFullscreen());
  // ?remote: a screen of the aircraft `bench serve` flies (remote.js).
  if (new URLSearchParams(location.search).has("remote")) {
    const { runRemote } = await import("./remote.js");
    return runRemote({ bench, painter, layout, keyName, $ });
  }
  const page = new Page(bench, painter);
  window.page = page; // for the tests and the curious: the run and its state

  const scenarios = bench.paths().filter((p) => p.startsWith("panel/scenarios/") && p.endsWith(".toml"));
  for (const path of scenarios) {
    const option = document.createElement("option");
    option.value = path;
    option.textContent = path.replace(/^.*\//, "").replace(/\.toml$/, "").replaceAll("_", " ");
    $("scenario").append(option);
  }
  const asked = new URLSearchParams(location.search).get("scenario");
  if (asked && scenarios.includes(asked)) $("scenario").value = asked;
  page.start($("scenario").value);
  if (asked && !scenarios.includes(asked)) page.say(`no scenario ${asked} on this site: ${scenarios.join(", ")}`, true);

  const help = bench.cString(bench.exports.page_key_help()).split("\n").filter((line) => line !== "");
  for (const [keys, what] of help.map((line) => line.split("\t"))) {
    const row = $("keys").tBodies[0].insertRow();
    row.insertCell().textContent = keys;
    row.insertCell().textContent = what;
  }

  // As the window and the simulator: a click is the left button going down
  // (a tap makes one too); a drag from a knob's rectangle turns it on.
  $("panel").addEventListener("mousedown", (e) => e.button === 0 && page.click(e));
  dragToTurn($("panel"), {
    pointAt: (e) => page.pointAt(e),
    steps: (x, y) => page.view.shows(x, y) && stepping(bench.exports.page_cursor(x, y)),
    click: (x, y) => {
      bench.click(x, y);
      page.dirty = true;
    },
  });
  if (controlsWanted())
    addControls($("controls"), {
      set: (name, value) => {
        page.say(bench.withStrings([name], (n) => bench.cString(bench.exports.page_control(n, value))));
        page.dirty = true;
      },
    });
  $("panel").addEventListener("mousemove", (e) => page.hover(e));
  document.addEventListener("keydown", (e) => page.key(e));
  $("ambient").addEventListener("click", () => page.toggleNight());
  $("pause").addEventListener("click", () => bench.key("Space", false));
  $("play").addEventListener("click", () => page.play());
  $("scenario").addEventListener("change", () => page.start($("scenario").value));
  $("fit").addEventListener("click", () => {
    const fit = $("panel").classList.toggle("fit");
    $("fit").textContent = fit ? "Actual size" : "Fit";
  });
  $("panel").classList.add("fit");

  const frame = (now) => {
    try {
      page.tick(now);
      requestAnimationFrame(frame);
    } catch (error) {
      page.say(error.message, true);
      throw error;
    }
  };
  requestAnimationFrame(frame);
  document.body.dataset.ready = "yes";
}

main().catch((error) => {
  $("status").textContent = error.message;
  $("status").classList.add("error");
  document.body.dataset.ready = "failed";
  console.error(error);
});
