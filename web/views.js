// Views of the panel on the page: ?view=NAME (a [[view]] of the layout, or
// a module alone) or ?gauges=zanth_asi,zanth_vsi show only those gauges, in
// the smallest box of the panel that holds them; the canvas is fitted to
// the screen in both directions; Enter and the Fullscreen button give the
// canvas the whole screen.

// What the page was asked to show: { list, name } or null for the panel.
export function askedView(params = new URLSearchParams(location.search)) {
  if (params.has("gauges")) return { list: true, name: params.get("gauges") };
  if (params.has("view")) return { list: false, name: params.get("view") };
  return null;
}

// The smallest box holding the gauges.
export function boxOf(gauges) {
  if (gauges.length === 0) return { x: 0, y: 0, width: 1, height: 1 };
  const x = Math.min(...gauges.map((g) => g.x)), y = Math.min(...gauges.map((g) => g.y));
  const right = Math.max(...gauges.map((g) => g.x + g.width)), bottom = Math.max(...gauges.map((g) => g.y + g.height));
  return { x, y, width: right - x, height: bottom - y };
}

// What the painter draws for a view: the view's gauges moved into its box,
// each gauge's scene and bitmaps still its own (by its index on the panel).
export class ViewOfPanel {
  constructor(source, gauges, box) {
    this.source = source;
    this.box = box;
    this.gauges = gauges.map((g) => ({ ...g, x: g.x - box.x, y: g.y - box.y }));
  }
  paint(night) {
    return this.source.paint(night);
  }
  scene(gauge, night) {
    return this.source.scene(gauge, night);
  }
  changed(gauge, night) {
    return this.source.changed(gauge, night);
  }
  pixels(gauge, id, how) {
    return this.source.pixels(gauge, id, how);
  }
  // The panel point lies on one of the view's gauges: a click elsewhere in
  // its box (on the paint, or on a gauge it leaves out) goes nowhere.
  shows(x, y) {
    const [bx, by] = [x - this.box.x, y - this.box.y];
    return this.gauges.some((g) => bx >= g.x && bx < g.x + g.width && by >= g.y && by < g.y + g.height);
  }
}

// The view a local run shows: the layout's view by name, or the listed
// modules, checked by the host (a one-line error for one it lacks).
export function localView(bench, asked) {
  if (asked === null) return new ViewOfPanel(bench, bench.gauges, { x: 0, y: 0, width: bench.width, height: bench.height });
  const modules = bench
    .withStrings([asked.name], (n) => bench.cString(bench.exports.page_view_gauges(n, asked.list ? 1 : 0)))
    .split(",");
  const gauges = bench.gauges.filter((g) => modules.includes(g.module));
  return new ViewOfPanel(bench, gauges, boxOf(gauges));
}

// Fits the canvas to the room the window leaves it (its width, and the
// height below the canvas's top), in both directions, larger or smaller,
// while it has the class "fit"; at actual size otherwise. Follows the
// window's size, fullscreen, and the canvas's own size and class.
export function fitToScreen(canvas) {
  const fit = () => {
    if (!canvas.classList.contains("fit")) {
      canvas.style.width = canvas.style.height = "";
      return;
    }
    const top = document.fullscreenElement ? 0 : canvas.getBoundingClientRect().top + window.scrollY;
    const controls = document.getElementById("controls");
    const below = controls && controls.childElementCount > 0 ? controls.getBoundingClientRect().height + 8 : 8;
    const roomW = document.documentElement.clientWidth - (document.fullscreenElement ? 0 : 32);
    const roomH = window.innerHeight - top - below;
    const zoom = Math.max(0.05, Math.min(roomW / canvas.width, roomH / canvas.height));
    canvas.style.width = `${Math.floor(canvas.width * zoom)}px`;
    canvas.style.height = `${Math.floor(canvas.height * zoom)}px`;
  };
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["class", "width", "height"] });
  fit();
  return fit;
}

// The canvas alone on the whole screen, or back.
export function toggleFullscreen() {
  if (document.fullscreenElement) return document.exitFullscreen();
  return document.documentElement.requestFullscreen?.();
}
