// The page as a screen of the aircraft `bench serve` flies (?remote): it
// shows its view (?view=NAME, ?gauges=A,B, or the whole panel) with the
// scenes the server sends as they change, and sends its clicks and keys
// back, so that every screen follows every other. The page's own host
// only lends the modules' bitmaps (the same modules, built for the page);
// it runs nothing. The protocol: bench/serve/protocol.h.

import { draw } from "./bench.js";
import { ViewOfPanel, askedView, toggleFullscreen } from "./views.js";
import { addControls, controlsWanted, dragToTurn, stepping } from "./controls.js";

const protocol = "zanth-panel";

// An op as the server sends it: [kind, flags, bitmap, window, background,
// ink, font, text, matrix, box], as bench.js reads one from the host.
function opOf([kind, flags, bitmap, window, background, ink, font, text, matrix, box]) {
  const op = { kind, flags, bitmap, window, background, ink, font, matrix, box };
  if (kind === draw.text) op.text = text;
  return op;
}

// What the painter draws: the served gauges, their latest scenes, and
// their bitmaps from the page's own copy of each module.
class Served {
  constructor(local, hello) {
    this.local = local;
    this.hello = hello;
    this.gauges = hello.gauges;
    this.scenes = new Map(); // gauge index -> { ops, fonts }
    this.fresh = new Set(); // gauges whose scenes came since they were last drawn
    this.night = false;
    this.localIndex = new Map(hello.gauges.map((g) => [g.index, local.gauges.find((l) => l.module === g.module)?.index]));
  }
  paint(night) {
    return this.hello.paint[night ? 1 : 0];
  }
  scene(gauge) {
    return this.scenes.get(gauge) ?? { ops: [], fonts: [] };
  }
  // A gauge whose scene came since it was last asked is drawn again whole.
  changed(gauge) {
    const g = this.gauges[gauge];
    if (!this.fresh.delete(gauge)) return { x: 0, y: 0, width: 0, height: 0 };
    return { x: 0, y: 0, width: g.width, height: g.height };
  }
  pixels(gauge, id, how) {
    const local = this.localIndex.get(gauge);
    return local === undefined ? null : this.local.pixels(local, id, how);
  }
}

export class Remote {
  constructor({ bench, painter, layout, keyName, $ }) {
    this.bench = bench;
    this.painter = painter;
    this.layout = layout;
    this.keyName = keyName;
    this.$ = $;
    this.served = null;
    this.view = null; // ViewOfPanel over `served`
    this.dirty = false;
    this.draws = 0; // pictures drawn, for the tests
    this.received = 0; // scenes received
    this.state = {};
  }

  say(text, error = false) {
    this.$("status").textContent = text;
    this.$("status").classList.toggle("error", error);
  }

  connect(address = `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/`) {
    this.socket = new WebSocket(address, protocol);
    this.socket.onmessage = (event) => this.receive(JSON.parse(event.data));
    this.socket.onclose = (event) => this.say(`the server closed the connection${event.reason ? `: ${event.reason}` : ""}`, true);
    this.socket.onerror = () => this.say("no connection to the server", true);
  }

  send(line) {
    if (this.socket?.readyState === WebSocket.OPEN) this.socket.send(line);
  }

  receive(message) {
    if (message.type === "hello") {
      // The page's own host, for the modules' bitmaps and rectangles only:
      // the served layout where the site has a copy of it, else the page's.
      const layout = this.bench.paths().includes(message.layout) ? message.layout : this.layout;
      if (layout !== message.layout) console.warn(`${message.layout} is not on this site; the gauges' rectangles are ${layout}'s`);
      this.bench.start(layout, "", "");
      this.bench.exports.page_pause(1);
      this.served = new Served(this.bench, message);
      this.$("title").textContent = message.title;
      const asked = askedView();
      this.send(asked === null ? "panel" : `${asked.list ? "gauges" : "show"} ${asked.name}`);
    } else if (message.type === "view") {
      if (message.error) return this.say(message.error, true);
      const gauges = message.gauges.map((i) => this.served.gauges[i]);
      const [x, y, width, height] = message.box;
      this.view = new ViewOfPanel(this.served, gauges, { x, y, width, height });
      this.painter.bench = this.view;
      this.painter.canvas.width = width;
      this.painter.canvas.height = height;
      this.painter.forget();
      this.say(`view ${message.name}: ${gauges.map((g) => g.module).join(", ")}`);
      this.dirty = true;
    } else if (message.type === "scene") {
      this.served.scenes.set(message.gauge, { ops: message.ops.map(opOf), fonts: message.fonts.map(([family, bold]) => ({ family, bold })) });
      this.served.fresh.add(message.gauge);
      ++this.received;
      this.dirty = true;
    } else if (message.type === "state") {
      if (message.error) return this.say(message.error, true);
      this.state = message;
      this.served.night = message.night;
      this.$("ambient").textContent = message.night ? "Day" : "Night";
      this.$("pause").textContent = message.paused ? "Run" : "Pause";
      this.$("play").textContent = message.playing ? "Stop" : "Play";
      if (message.said) this.say(message.said);
      this.dirty = true;
    }
  }

  // The panel point under the pointer.
  pointAt(event) {
    const canvas = this.painter.canvas;
    const r = canvas.getBoundingClientRect();
    return [
      this.view.box.x + Math.floor(((event.clientX - r.left) * canvas.width) / r.width),
      this.view.box.y + Math.floor(((event.clientY - r.top) * canvas.height) / r.height),
    ];
  }

  click(event) {
    if (!this.view) return;
    const [x, y] = this.pointAt(event);
    if (this.view.shows(x, y)) this.send(`click ${x} ${y}`);
  }

  key(name, shift) {
    this.send(`key ${name} ${shift ? 1 : 0}`);
  }

  frame() {
    if (this.dirty && this.view) {
      this.painter.draw(this.served.night);
      this.dirty = false;
      ++this.draws;
    }
    requestAnimationFrame(() => this.frame());
  }
}

export function runRemote(parts) {
  const remote = new Remote(parts);
  const { $, keyName } = parts;
  window.remote = remote; // for the tests and the curious
  $("scenario").disabled = true;
  $("panel").addEventListener("mousedown", (e) => e.button === 0 && remote.click(e));
  // The page's own copy of the modules knows where their rectangles are.
  dragToTurn($("panel"), {
    pointAt: (e) => (remote.view ? remote.pointAt(e) : [-1, -1]),
    steps: (x, y) => remote.view !== null && remote.view.shows(x, y) && stepping(parts.bench.exports.page_cursor(x, y)),
    click: (x, y) => remote.send(`click ${x} ${y}`),
  });
  if (controlsWanted()) addControls($("controls"), { set: (name, value) => remote.send(`set ${name} ${value}`) });
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const name = keyName(event);
    if (name === null) return;
    if (name === "Enter") toggleFullscreen();
    else remote.key(name, event.shiftKey);
    event.preventDefault();
  });
  $("ambient").addEventListener("click", () => remote.key("n", false));
  $("pause").addEventListener("click", () => remote.key("Space", false));
  $("play").addEventListener("click", () => remote.key("p", false));
  $("fit").addEventListener("click", () => {
    const fit = $("panel").classList.toggle("fit");
    $("fit").textContent = fit ? "Actual size" : "Fit";
  });
  remote.connect();
  remote.frame();
  document.body.dataset.ready = "yes";
  return remote;
}
