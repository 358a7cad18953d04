// The bench run behind the page: fetches the site's files, starts the host
// (bench.wasm) with the module loader and the WASI files, and wraps the
// host's page_* entry points in plain JavaScript. Shared by the page, the
// benchmark page and the tests.

import { Loader } from "./loader.js";
import { Wasi } from "./wasi.js";

// Byte offsets of the records the host hands out (bench/page.cpp, scene.h).
const gaugeRecord = 20; // PageGauge: x, y, width, height, module name
const opRecord = 120; // DrawOp
export const draw = {
  bitmap: 1,
  text: 2,
  blackTransparent: 1 << 0,
  dimmed: 1 << 1,
  smooth: 1 << 2,
  throughWindow: 1 << 3,
  bold: 1 << 4,
};
export const pixels = { blackTransparent: 1, dimmed: 2, windowOpening: 4 };

async function fetchBytes(base, path) {
  const response = await fetch(new URL(path, base));
  if (!response.ok) throw new Error(`${path}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

export class Bench {
  static async open(base = document.baseURI) {
    const list = JSON.parse(new TextDecoder().decode(await fetchBytes(base, "files.json")));
    const files = new Map(await Promise.all(list.map(async (path) => [path, await fetchBytes(base, path)])));
    const compiled = new Map();
    await Promise.all(
      list.filter((path) => path.endsWith(".wasm")).map(async (path) => compiled.set(path, await WebAssembly.compile(files.get(path)))),
    );
    const bench = new Bench(files, compiled);
    const { instance } = await WebAssembly.instantiate(await fetchBytes(base, "bench.wasm"), bench.imports());
    bench.attach(instance.exports);
    return bench;
  }

  constructor(files, compiled) {
    this.files = files;
    this.wasi = new Wasi(files, (line) => console.log(`bench: ${line}`));
    this.loader = new Loader(compiled);
    this.exports = null;
  }

  imports() {
    return {
      wasi_snapshot_preview1: this.wasi.imports(),
      loader: this.loader.imports(),
      page: {
        thrown: (what) => {
          throw new Error(this.cString(what));
        },
      },
    };
  }

  // Every entry point wrapped so that a throw out of the host (which no
  // catch in it sees) leaves its stack pointer where the call found it.
  attach(raw) {
    const stack = raw.__stack_pointer;
    const exports = {};
    for (const [name, value] of Object.entries(raw)) {
      exports[name] =
        typeof value !== "function"
          ? value
          : (...args) => {
              const at = stack.value;
              try {
                return value(...args);
              } catch (error) {
                stack.value = at;
                throw error;
              }
            };
    }
    this.exports = exports;
    this.wasi.attach(exports.memory);
    this.loader.attach(exports);
    exports._initialize();
  }

  // Paths the host can read: "panel/...", "bitmaps/...", "modules/...".
  paths() {
    return [...this.files.keys()];
  }

  view() {
    return new DataView(this.exports.memory.buffer);
  }

  cString(pointer) {
    const bytes = new Uint8Array(this.exports.memory.buffer);
    let end = pointer;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(pointer, end));
  }

  // Calls `use` with NUL-terminated copies of the texts in the host's memory.
  withStrings(texts, use) {
    const e = this.exports;
    const pointers = texts.map((text) => {
      const bytes = new TextEncoder().encode(text + "\0");
      const pointer = e.malloc(bytes.length);
      new Uint8Array(e.memory.buffer, pointer, bytes.length).set(bytes);
      return pointer;
    });
    try {
      return use(...pointers);
    } finally {
      for (const pointer of pointers) e.free(pointer);
    }
  }

  // failures: the failure keys on from the start, "1,6".
  start(layout, scenario = "", failures = "") {
    const before = new Set(this.loader.loaded.keys());
    try {
      this.withStrings([layout, scenario, failures], (l, s, f) => this.exports.page_start(l, s, f));
    } catch (error) {
      // No destructor runs after a throw in the host: the modules this start
      // loaded are released here, their memory and table slots free again.
      this.loader.releaseAllBut(before);
      throw error;
    }
    const v = this.view();
    const first = this.exports.page_gauges();
    this.gauges = [];
    for (let i = 0; i < this.exports.page_gauge_count(); ++i) {
      const at = first + gaugeRecord * i;
      this.gauges.push({
        index: i,
        x: v.getInt32(at, true),
        y: v.getInt32(at + 4, true),
        width: v.getInt32(at + 8, true),
        height: v.getInt32(at + 12, true),
        module: this.cString(v.getUint32(at + 16, true)),
      });
    }
    this.width = this.exports.page_width();
    this.height = this.exports.page_height();
  }

  get updateRate() {
    return this.exports.page_update_rate();
  }
  update() {
    this.exports.page_update();
  }
  step() {
    this.exports.page_step();
  }
  click(x, y) {
    return this.exports.page_click(x, y);
  }
  key(name, shift) {
    return this.withStrings([name], (n) => this.cString(this.exports.page_key(n, shift ? 1 : 0)));
  }
  // A named variable's 32-bit word, NaN when nobody registered it.
  named(name) {
    return this.withStrings([name], (n) => this.exports.page_named(n));
  }
  paint(night) {
    return this.exports.page_paint(night ? 1 : 0);
  }

  // The gauge's draw operations now: { ops, fonts }.
  // Where the gauge's scene changed since this was last asked (bench/page.cpp).
  changed(gauge, night) {
    const at = this.exports.page_changed(gauge, night ? 1 : 0);
    const v = this.view();
    return { x: v.getInt32(at, true), y: v.getInt32(at + 4, true), width: v.getInt32(at + 8, true), height: v.getInt32(at + 12, true) };
  }

  scene(gauge, night) {
    const e = this.exports;
    const at = e.page_scene(gauge, night ? 1 : 0);
    const v = this.view();
    const first = v.getUint32(at, true);
    const count = v.getUint32(at + 4, true);
    const text = v.getUint32(at + 8, true);
    const fontCount = v.getUint32(at + 12, true);
    const families = v.getUint32(at + 16, true);
    const bold = v.getUint32(at + 20, true);
    const fonts = [];
    for (let i = 0; i < fontCount; ++i)
      fonts.push({ family: this.cString(v.getUint32(families + 4 * i, true)), bold: v.getUint8(bold + i) !== 0 });
    const ops = [];
    for (let i = 0; i < count; ++i) {
      const o = first + opRecord * i;
      const op = {
        kind: v.getUint32(o, true),
        flags: v.getUint32(o + 4, true),
        bitmap: v.getInt32(o + 8, true),
        window: v.getInt32(o + 12, true),
        background: v.getUint32(o + 16, true),
        ink: v.getUint32(o + 20, true),
        font: v.getUint32(o + 32, true),
        matrix: [0, 1, 2, 3, 4, 5].map((k) => v.getFloat64(o + 40 + 8 * k, true)),
        box: [0, 1, 2, 3].map((k) => v.getFloat64(o + 88 + 8 * k, true)),
      };
      if (op.kind === draw.text) {
        const offset = v.getUint32(o + 24, true);
        const length = v.getUint32(o + 28, true);
        op.text = new TextDecoder().decode(new Uint8Array(e.memory.buffer, text + offset, length));
      }
      ops.push(op);
    }
    return { ops, fonts };
  }

  // A bitmap of the gauge's module as ImageData, or null when it has none.
  pixels(gauge, id, how) {
    const at = this.exports.page_pixels(gauge, id, how);
    if (at === 0) return null;
    const v = this.view();
    const width = v.getInt32(at, true);
    const height = v.getInt32(at + 4, true);
    const rgba = new Uint8ClampedArray(this.exports.memory.buffer, v.getUint32(at + 8, true), width * height * 4);
    return new ImageData(new Uint8ClampedArray(rgba), width, height);
  }
}
