// The page's loader and file calls, run in Node against the built site
// (build/web): the paths the host may read, the whole panel started through
// the loader, the one-line errors a bad layout or module gives, and a module
// that imports what no loader offers.
//   node --test tests/web/loader_test.mjs      (after tools/build)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(fileURLToPath(new URL(".", import.meta.url)), "../..");
const site = join(root, "build/web");
const { normalise } = await import(join(site, "wasi.js"));
const { Loader, memoryInfo } = await import(join(site, "loader.js"));
const { Bench } = await import(join(site, "bench.js"));

function siteFiles(dir = site) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? siteFiles(path) : [relative(site, path)];
  });
}

// The bench as the page opens it, from files read here instead of fetched.
async function openBench(extra = new Map()) {
  const files = new Map(JSON.parse(readFileSync(join(site, "files.json"))).map((p) => [p, new Uint8Array(readFileSync(join(site, p)))]));
  for (const [path, bytes] of extra) files.set(path, bytes);
  const compiled = new Map();
  for (const [path, bytes] of files) if (path.endsWith(".wasm")) compiled.set(path, new WebAssembly.Module(bytes));
  const bench = new Bench(files, compiled);
  const { instance } = await WebAssembly.instantiate(readFileSync(join(site, "bench.wasm")), bench.imports());
  bench.attach(instance.exports);
  return bench;
}

test("paths resolve under the site's root, and never above it", () => {
  const cases = [
    ["panel/trijet.toml", "panel/trijet.toml"],
    ["./panel//trijet.toml", "panel/trijet.toml"],
    ["modules/../bitmaps/zanth_asi/1000.bmp", "bitmaps/zanth_asi/1000.bmp"],
    ["/panel/trijet.toml", "panel/trijet.toml"],
    ["..", null],
    ["../etc/passwd", null],
    ["panel/../../x", null],
  ];
  for (const [path, expected] of cases) assert.equal(normalise(path), expected, path);
});

test("files.json lists every file the host may read, and only those", () => {
  const listed = JSON.parse(readFileSync(join(site, "files.json")));
  const readable = siteFiles().filter((p) => /^(modules|bitmaps|panel)\//.test(p)).sort();
  assert.deepEqual(listed, readable);
});

test("every module imports only what the loader gives and exports only its two records", () => {
  const modules = siteFiles().filter((p) => p.startsWith("modules/"));
  assert.equal(modules.length, 16);
  for (const path of modules) {
    const module = new WebAssembly.Module(readFileSync(join(site, path)));
    const imports = WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`);
    const allowed = ["env.memory", "env.__indirect_function_table", "env.__memory_base", "env.__table_base", "env.__stack_pointer"];
    assert.deepEqual(imports.filter((i) => !allowed.includes(i)), [], path);
    const exports = WebAssembly.Module.exports(module).map((e) => `${e.name}:${e.kind}`).sort();
    assert.deepEqual(exports, ["ImportTable:global", "Linkage:global", "__wasm_call_ctors:function"], path);
  }
});

test("the whole panel starts and runs through the loader", async () => {
  const bench = await openBench();
  bench.start("panel/trijet.toml");
  assert.equal(bench.gauges.length, 16);
  for (let i = 0; i < 30; ++i) bench.step();
  // Every module's records sit in its own block of the host's memory and
  // its functions in its own slots of the one table.
  const blocks = [...bench.loader.loaded.values()].map((m) => [m.memoryBase, m.memoryBase + m.memorySize]).sort((a, b) => a[0] - b[0]);
  for (let k = 1; k < blocks.length; ++k) assert.ok(blocks[k][0] >= blocks[k - 1][1], "module blocks overlap");
  assert.equal(bench.named("Light"), 0);
  bench.exports.page_set_light(1);
  bench.step();
  assert.equal(bench.named("Light"), 1);
  // Started again, the panel's modules take the table slots they left.
  const table = bench.exports.__indirect_function_table.length;
  bench.start("panel/trijet.toml");
  bench.step();
  assert.equal(bench.exports.__indirect_function_table.length, table);
  assert.equal(bench.named("Light"), 0, "the restarted panel starts dark");
});

test("the page's key help lists the keys the page takes, and none only a window has", async () => {
  const bench = await openBench();
  bench.start("panel/trijet.toml");
  const keys = bench.cString(bench.exports.page_key_help()).split("\n").filter(Boolean).map((line) => line.split("\t")[0]);
  for (const k of ["T, Shift+T", "G", "N", "F1 ... F12", "Space", "P", "Mouse"]) assert.ok(keys.includes(k), k);
  for (const k of ["R", "H", "Q", "+, -", "0", "1 ... 4"]) {
    assert.ok(!keys.includes(k), k);
    // ... and such a key does nothing on the page.
    assert.equal(bench.key(k === "+, -" ? "=" : k.split(" ")[0].toLowerCase(), false), "", k);
  }
});

test("a layout or module that cannot be used gives the host's one-line error", async () => {
  const layout = (module) =>
    new TextEncoder().encode(`[panel]\nname = "t"\nsize = [400, 400]\npaint = "#202020"\n\n[[gauge]]\nmodule = "${module}"\nat = [0, 0]\nload = 1\n`);
  const junk = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  const bench = await openBench(
    new Map([
      ["panel/missing.toml", layout("zanth_nowhere")],
      ["panel/junk.toml", layout("zanth_junk")],
      ["modules/zanth_junk.wasm", junk],
    ]),
  );
  const cases = [
    ["panel/absent.toml", /panel\/absent\.toml/],
    ["../outside.toml", /outside\.toml/],
    ["panel/missing.toml", /^panel\/missing\.toml:\d+:\d+: module "zanth_nowhere": no file modules\/zanth_nowhere\.wasm/],
    // No catch runs in this build: the loader's own line, without the
    // layout's line that the native bench puts before it.
    ["panel/junk.toml", /^cannot load modules\/zanth_junk\.wasm: not a side module: no dylink\.0 section$/],
  ];
  for (const [path, message] of cases) {
    assert.throws(() => bench.start(path), (error) => message.test(error.message) && !error.message.includes("\n"), path);
  }
});

test("failure keys are read as the command line reads them, and a failed start leaves the stack as it was", async () => {
  const bench = await openBench();
  const stack = bench.exports.__stack_pointer;
  const refused = ["0", "-1", "+1", "x", "1.5", "4294967296", "99999999999", "1,", ",1", "1,,2", " 1"];
  for (const keys of refused) {
    const at = stack.value;
    assert.throws(() => bench.start("panel/trijet.toml", "", keys), /is not a failure key|a comma ends the list/, keys);
    assert.equal(stack.value, at, `the stack pointer after ${JSON.stringify(keys)}`);
  }
  for (const [keys, on] of [["1,6", [1, 6]], ["4294967295", [4294967295]], ["", []]]) {
    bench.start("panel/trijet.toml", "", keys);
    // Switching a key that is on turns it off (0); one that is off, on (1).
    for (const key of on) assert.equal(bench.exports.page_toggle_failure(key), 0, `${keys}: key ${key}`);
    assert.equal(bench.exports.page_toggle_failure(2), 1, `${keys}: key 2 was on`);
  }
  const at = stack.value;
  for (let i = 0; i < 3; ++i) assert.throws(() => bench.start("panel/absent.toml"));
  assert.equal(stack.value, at);
});

test("a routine's address is looked for in the module's table, a record's in its memory", async () => {
  const bench = await openBench();
  bench.start("panel/trijet.toml");
  const { holds } = bench.loader.imports();
  const code = 1, data = 0;
  for (const [handle, m] of bench.loader.loaded) {
    assert.ok(m.tableSize > 0 && m.memorySize > 0);
    const table = [m.tableBase, m.tableBase + m.tableSize - 1], memory = [m.memoryBase, m.memoryBase + m.memorySize - 1];
    for (const at of table) assert.deepEqual([holds(handle, at, code), holds(handle, at, data)], [1, 0], `table slot ${at}`);
    for (const at of memory) assert.deepEqual([holds(handle, at, data), holds(handle, at, code)], [1, 0], `address ${at}`);
    assert.equal(holds(handle, m.tableBase + m.tableSize, code), 0);
    assert.equal(holds(handle, m.memoryBase + m.memorySize, data), 0);
  }
});

test("a start that fails after loading modules releases them", async () => {
  const layout = new TextEncoder().encode(
    `[panel]\nname = "t"\nsize = [400, 400]\npaint = "#202020"\n\n` +
      `[[gauge]]\nmodule = "zanth_sticker"\nat = [0, 0]\nload = 1\n\n` +
      `[[gauge]]\nmodule = "zanth_junk"\nat = [0, 200]\nload = 2\n`);
  const junk = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
  const bench = await openBench(new Map([["panel/half.toml", layout], ["modules/zanth_junk.wasm", junk]]));
  const table = bench.exports.__indirect_function_table;
  const hostSlots = table.length;
  assert.throws(() => bench.start("panel/half.toml"), /zanth_junk/);
  assert.equal(bench.loader.loaded.size, 0, "no module is left loaded");
  for (let i = hostSlots; i < table.length; ++i) assert.equal(table.get(i), null, `table slot ${i}`);
  // The whole panel then takes no more table than on a bench that never failed.
  const fresh = await openBench();
  fresh.start("panel/trijet.toml");
  bench.start("panel/trijet.toml");
  assert.equal(table.length, fresh.exports.__indirect_function_table.length);
  assert.equal(bench.loader.loaded.size, fresh.loader.loaded.size);
});

test("a module importing what no loader offers is refused, and leaves nothing behind", async () => {
  // A side module (dylink.0: 16 bytes of data, 2 table slots) importing env.puts.
  const bytes = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x0f, 0x08, ...new TextEncoder().encode("dylink.0"), 0x01, 0x04, 0x10, 0x02, 0x02, 0x00,
    0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
    0x02, 0x0c, 0x01, 0x03, ...new TextEncoder().encode("env"), 0x04, ...new TextEncoder().encode("puts"), 0x00, 0x00,
  ]);
  const module = new WebAssembly.Module(bytes);
  assert.deepEqual(memoryInfo(module), { memorySize: 16, memoryAlign: 4, tableSize: 2, tableAlign: 1 });
  const bench = await openBench();
  const loader = new Loader(new Map([["modules/zanth_bad.wasm", module]]));
  loader.attach(bench.exports);
  const table = bench.exports.__indirect_function_table;
  const before = table.length;
  assert.throws(() => loader.load("modules/zanth_bad.wasm"), /imports env\.puts \(function\), which no loader offers/);
  for (let i = before; i < table.length; ++i) assert.equal(table.get(i), null);
  assert.equal(loader.loaded.size, 0);
  assert.throws(() => loader.load("modules/../../zanth_bad.wasm"), /no such module file/);
});
