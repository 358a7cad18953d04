// The page's back end: draws the scene the host decided (bench/scene.h) on
// a 2D canvas, one panel pixel to a canvas pixel. It derives nothing: every
// angle, offset, colour and rule comes with the operations; this only maps
// them onto the canvas's own operations.

import { draw, pixels } from "./bench.js";

function css(word) {
  return `#${(word & 0xffffff).toString(16).padStart(6, "0")}`;
}

function canvasOf(width, height) {
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height);
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  return c;
}

export class Painter {
  constructor(bench, canvas) {
    this.bench = bench;
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.images = new Map(); // "gauge/id/how" -> canvas, or null for a bitmap the module lacks
    this.faces = []; // [{ family, bold, name }] from fonts.json, name the CSS family
    this.scratch = canvasOf(1, 1);
    this.metrics = new Map(); // CSS family -> { ascent, descent } per pixel of size
    this.warned = new Set();
    // gauge index -> { key, canvas, count }: its static layers, drawn once
    // (the page runs one layout: a gauge's bitmaps stay what they are)
    this.layers = new Map();
    this.kept = new Map(); // "gauge/op index" -> { key, canvas }: what a costly op left, drawn once

  }

  // The faces the gauges' fonts resolve to, as the native renderer resolves
  // them (fonts/fonts.json, written by the build).
  async loadFonts(base = document.baseURI) {
    const response = await fetch(new URL("fonts/fonts.json", base));
    const entries = await response.json();
    for (const [k, entry] of entries.entries()) {
      const name = `zanth-face-${k}`;
      const face = new FontFace(name, `url(${new URL(entry.file, new URL("fonts/", base))})`);
      await face.load();
      document.fonts.add(face);
      this.faces.push({ family: entry.family, bold: entry.bold, name });
    }
  }

  image(gauge, id, how) {
    const key = `${gauge}/${id}/${how}`;
    if (!this.images.has(key)) {
      const data = this.bench.pixels(gauge, id, how);
      let c = null;
      if (data) {
        c = canvasOf(data.width, data.height);
        c.getContext("2d").putImageData(data, 0, 0);
      }
      this.images.set(key, c);
    }
    return this.images.get(key);
  }

  faceOf(font) {
    const face = this.faces.find((f) => f.family === font.family && f.bold === font.bold);
    if (face) return face.name;
    const what = `${font.family}${font.bold ? " bold" : ""}`;
    if (!this.warned.has(what)) {
      this.warned.add(what);
      console.warn(`no face for the font ${what}; drawn in the browser's sans-serif`);
    }
    return null;
  }

  // A CSS font: the face's own, or the generic sans-serif for none.
  fontOf(size, name) {
    return name === null ? `${size}px sans-serif` : `${size}px "${name}"`;
  }

  // The face's line, ascent and descent, per pixel of font size.
  lineOf(name) {
    if (!this.metrics.has(name)) {
      const c = this.context;
      c.font = this.fontOf(100, name);
      const m = c.measureText("0");
      this.metrics.set(name, { ascent: m.fontBoundingBoxAscent / 100, descent: m.fontBoundingBoxDescent / 100 });
    }
    return this.metrics.get(name);
  }

  // The next drawing paints the whole panel.
  forget() {
    this.drawnNight = undefined;
  }

  // The panel as it stands: only the gauges whose scenes changed since the
  // last drawing, each only where it changed, over the paint; the whole
  // panel the first time and under another ambient.
  draw(night) {
    const c = this.context;
    const b = this.bench;
    const whole = this.drawnNight !== night;
    this.drawnNight = night;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalCompositeOperation = "source-over";
    const paint = css(b.paint(night));
    if (whole) {
      c.fillStyle = paint;
      c.fillRect(0, 0, this.canvas.width, this.canvas.height);
    }
    for (const g of b.gauges) {
      const box = b.changed(g.index, night);
      const x0 = Math.max(0, box.x), y0 = Math.max(0, box.y);
      const x1 = Math.min(g.width, box.x + box.width), y1 = Math.min(g.height, box.y + box.height);
      if (!whole && (x1 <= x0 || y1 <= y0)) continue;
      const scene = b.scene(g.index, night);
      const layer = this.staticLayer(g, scene);
      c.save();
      c.translate(g.x, g.y);
      c.beginPath();
      if (whole) c.rect(0, 0, g.width, g.height);
      else c.rect(x0, y0, x1 - x0, y1 - y0);
      c.clip();
      if (!whole) {
        c.fillStyle = paint;
        c.fillRect(x0, y0, x1 - x0, y1 - y0);
      }
      c.imageSmoothingEnabled = false;
      c.drawImage(layer.canvas, 0, 0);
      for (let i = layer.count; i < scene.ops.length; ++i) this.drawKept(g, scene, i);
      c.restore();
    }
  }

  drawOp(g, scene, op) {
    if (op.kind === draw.bitmap) this.drawBitmap(g, op);
    else if (op.kind === draw.text) this.drawText(g, op, scene.fonts[op.font]);
  }

  // An op that costs more than a copy (a turned or filtered bitmap, a
  // window, text) comes from what it left when drawn the same before:
  // drawn once onto a clear canvas of the gauge pixels it may reach, then
  // copied.
  drawKept(g, scene, i) {
    const op = scene.ops[i];
    const [xx, yx, xy, yy, x0, y0] = op.matrix;
    const copy = op.kind === draw.bitmap && (op.flags & (draw.smooth | draw.throughWindow)) === 0 &&
      xx === 1 && yx === 0 && xy === 0 && yy === 1 && Number.isInteger(x0) && Number.isInteger(y0);
    if (copy || (op.kind !== draw.bitmap && op.kind !== draw.text)) return this.drawOp(g, scene, op);
    let left, top, right, bottom;
    if (op.kind === draw.text || op.flags & draw.throughWindow) {
      const [bx, by, bw, bh] = op.box;
      [left, top, right, bottom] = [Math.floor(bx), Math.floor(by), Math.ceil(bx + bw), Math.ceil(by + bh)];
    } else {
      const how = (op.flags & draw.blackTransparent ? pixels.blackTransparent : 0) | (op.flags & draw.dimmed ? pixels.dimmed : 0);
      const source = this.image(g.index, op.bitmap, how);
      if (!source) return;
      const xs = [], ys = [];
      for (const [u, v] of [[0, 0], [source.width, 0], [0, source.height], [source.width, source.height]]) {
        xs.push(xx * u + xy * v + x0);
        ys.push(yx * u + yy * v + y0);
      }
      [left, top, right, bottom] = [Math.floor(Math.min(...xs)) - 1, Math.floor(Math.min(...ys)) - 1,
        Math.ceil(Math.max(...xs)) + 1, Math.ceil(Math.max(...ys)) + 1];
    }
    [left, top, right, bottom] = [Math.max(0, left), Math.max(0, top), Math.min(g.width, right), Math.min(g.height, bottom)];
    if (!(right > left && bottom > top)) return;
    const font = op.kind === draw.text ? scene.fonts[op.font] : null;
    const key = JSON.stringify([op.kind, op.flags, op.bitmap, op.window, op.background, op.ink, op.matrix, op.box,
      op.text ?? "", font, left, top, right, bottom]);
    const slot = `${g.index}/${i}`;
    let kept = this.kept.get(slot);
    // An op that moves is drawn as it is: a canvas made for every place it
    // passes would cost more than it saves. One that stood still since the
    // last drawing gets its canvas.
    if (!kept || kept.key !== key) {
      this.kept.set(slot, { key, canvas: null });
      return this.drawOp(g, scene, op);
    }
    if (!kept.canvas) {
      kept.canvas = canvasOf(right - left, bottom - top);
      const main = this.context;
      this.context = kept.canvas.getContext("2d");
      this.context.translate(-left, -top);
      this.drawOp(g, scene, op);
      this.context = main;
    }
    const c = this.context;
    c.imageSmoothingEnabled = false;
    c.drawImage(kept.canvas, left, top);
  }

  // The gauge's static layers: the ops its scene begins with that place a
  // bitmap unturned on whole pixels, nearest (its background, its fixed
  // artwork), drawn once into a canvas of their own and copied from then
  // on; drawn again when they change (a lit set, the ambient).
  staticLayer(g, scene) {
    let count = 0;
    const parts = [];
    for (const op of scene.ops) {
      const [xx, yx, xy, yy, x0, y0] = op.matrix;
      const still = op.kind === draw.bitmap && (op.flags & (draw.smooth | draw.throughWindow)) === 0 &&
        xx === 1 && yx === 0 && xy === 0 && yy === 1 && Number.isInteger(x0) && Number.isInteger(y0);
      if (!still) break;
      parts.push(`${op.bitmap}/${op.flags}/${x0}/${y0}`);
      ++count;
    }
    const key = parts.join(" ");
    const kept = this.layers.get(g.index);
    if (kept && kept.key === key && kept.canvas.width === g.width && kept.canvas.height === g.height) return kept;
    const canvas = canvasOf(g.width, g.height);
    const layer = { key, canvas, count };
    const main = this.context;
    this.context = canvas.getContext("2d");
    for (const op of scene.ops.slice(0, count)) this.drawBitmap(g, op);
    this.context = main;
    this.layers.set(g.index, layer);
    return layer;
  }

  drawBitmap(g, op) {
    const c = this.context;
    const how = (op.flags & draw.blackTransparent ? pixels.blackTransparent : 0) | (op.flags & draw.dimmed ? pixels.dimmed : 0);
    const source = this.image(g.index, op.bitmap, how);
    if (!source) return;
    const [xx, yx, xy, yy, x0, y0] = op.matrix;
    const smooth = (op.flags & draw.smooth) !== 0;
    if ((op.flags & draw.throughWindow) === 0) {
      c.save();
      c.transform(xx, yx, xy, yy, x0, y0);
      c.imageSmoothingEnabled = smooth;
      c.drawImage(source, 0, 0);
      c.restore();
      return;
    }
    // Through a window: the bitmap where the window is exact black, then the
    // window over it.
    const [bx, by, bw, bh] = op.box;
    const window = this.image(g.index, op.window, pixels.blackTransparent | (op.flags & draw.dimmed ? pixels.dimmed : 0));
    const opening = this.image(g.index, op.window, pixels.windowOpening);
    if (!window || !opening) return;
    const w = Math.ceil(bw), h = Math.ceil(bh);
    if (this.scratch.width < w || this.scratch.height < h) {
      this.scratch = canvasOf(Math.max(w, this.scratch.width), Math.max(h, this.scratch.height));
    }
    const s = this.scratch.getContext("2d");
    s.setTransform(1, 0, 0, 1, 0, 0);
    s.globalCompositeOperation = "source-over";
    s.clearRect(0, 0, w, h);
    s.imageSmoothingEnabled = smooth;
    s.setTransform(xx, yx, xy, yy, x0 - bx, y0 - by);
    s.drawImage(source, 0, 0);
    s.setTransform(1, 0, 0, 1, 0, 0);
    s.globalCompositeOperation = "destination-in";
    s.imageSmoothingEnabled = false;
    s.drawImage(opening, 0, 0);
    s.globalCompositeOperation = "source-over";
    c.save();
    c.beginPath();
    c.rect(bx, by, bw, bh);
    c.clip();
    c.imageSmoothingEnabled = false;
    c.drawImage(this.scratch, 0, 0, w, h, bx, by, w, h);
    c.drawImage(window, bx, by);
    c.restore();
  }

  drawText(g, op, font) {
    const c = this.context;
    const [x, y, w, h] = op.box;
    if (!(w > 0 && h > 0)) return;
    c.save();
    c.beginPath();
    c.rect(x, y, w, h);
    c.clip();
    c.fillStyle = css(op.background);
    c.fillRect(x, y, w, h);
    if (op.text.length > 0 && font) {
      const name = this.faceOf(font);
      const line = this.lineOf(name);
      const size = h / (line.ascent + line.descent);
      c.font = this.fontOf(size, name);
      c.fillStyle = css(op.ink);
      c.textBaseline = "alphabetic";
      const advance = c.measureText(op.text).width;
      c.fillText(op.text, x + (w - advance) / 2, y + (h - (line.ascent + line.descent) * size) / 2 + line.ascent * size);
    }
    c.restore();
  }
}
