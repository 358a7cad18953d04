// The page's module loader: what the simulator's loader does with a .gau,
// done with a position-independent wasm module. The host and every module
// share one memory and one function table. A module's data goes into a
// block the host allocates; its functions are added to the table. The
// loader hands the module the two bases as globals, runs its relocations
// (__wasm_call_ctors), and tells the host where its exported records are.

import { normalise } from "./wasi.js";

// The dylink.0 section's memory info: the module's data size and alignment
// and the table slots it needs.
export function memoryInfo(module) {
  const sections = WebAssembly.Module.customSections(module, "dylink.0");
  if (sections.length === 0) throw new Error("not a side module: no dylink.0 section");
  const bytes = new Uint8Array(sections[0]);
  let at = 0;
  const leb = () => {
    let value = 0, shift = 0, byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  while (at < bytes.length) {
    const type = bytes[at++];
    const size = leb();
    const end = at + size;
    if (type === 1) return { memorySize: leb(), memoryAlign: 2 ** leb(), tableSize: leb(), tableAlign: 2 ** leb() };
    at = end;
  }
  return { memorySize: 0, memoryAlign: 1, tableSize: 0, tableAlign: 1 };
}

export class Loader {
  // compiled: Map from a path under the site's root to its WebAssembly.Module,
  // compiled while the page loads (a browser compiles large modules only
  // asynchronously on its main thread; instantiating a compiled one is
  // allowed at once).
  constructor(compiled) {
    this.compiled = compiled;
    this.loaded = new Map(); // handle -> { instance, memoryBase, memorySize, block, tableBase, tableSize }
    this.nextHandle = 1;
    this.lastError = "";
    this.host = null;
    this.freeSlots = []; // [{ base, size }]: table slots of unloaded modules, emptied
  }

  // The host's exports: its memory, table, stack pointer and allocator.
  attach(exports) {
    this.host = exports;
  }

  text(pointer, length) {
    return new TextDecoder().decode(new Uint8Array(this.host.memory.buffer, pointer, length));
  }

  load(path) {
    const name = normalise(path);
    const module = name === null ? undefined : this.compiled.get(name);
    if (module === undefined) throw new Error("no such module file");
    const info = memoryInfo(module);
    const { memory, __indirect_function_table: table, __stack_pointer: stackPointer } = this.host;
    const block = info.memorySize > 0 ? this.host.malloc(info.memorySize + info.memoryAlign) >>> 0 : 0;
    if (info.memorySize > 0 && block === 0) throw new Error("the host has no memory left for it");
    const memoryBase = Math.ceil(block / info.memoryAlign) * info.memoryAlign;
    new Uint8Array(memory.buffer, memoryBase, info.memorySize).fill(0);
    const tableBase = this.tableSlots(info.tableSize, info.tableAlign);

    const env = {
      memory,
      __indirect_function_table: table,
      __memory_base: new WebAssembly.Global({ value: "i32", mutable: false }, memoryBase),
      __table_base: new WebAssembly.Global({ value: "i32", mutable: false }, tableBase),
      __stack_pointer: stackPointer,
    };
    // A module imports nothing else: what it calls is its own or the
    // host's, through the service table the host writes into its records.
    const kinds = { memory: "memory", __indirect_function_table: "table" };
    for (const wanted of WebAssembly.Module.imports(module)) {
      const given = wanted.module === "env" && Object.hasOwn(env, wanted.name);
      if (!given || wanted.kind !== (kinds[wanted.name] ?? "global")) {
        this.release(block, tableBase, info.tableSize);
        throw new Error(`it imports ${wanted.module}.${wanted.name} (${wanted.kind}), which no loader offers`);
      }
    }
    let instance;
    try {
      instance = new WebAssembly.Instance(module, { env });
      instance.exports.__wasm_call_ctors?.();
    } catch (error) {
      this.release(block, tableBase, info.tableSize);
      throw new Error(`it does not start: ${error.message}`);
    }
    const handle = this.nextHandle++;
    this.loaded.set(handle, { instance, memoryBase, memorySize: info.memorySize, block, tableBase, tableSize: info.tableSize });
    return handle;
  }

  // Table slots for a module: the smallest run of those unloaded modules
  // left that fits, else new ones at the table's end.
  tableSlots(size, align) {
    let best = -1;
    this.freeSlots.forEach((f, k) => {
      if (f.base % align === 0 && f.size >= size && (best < 0 || f.size < this.freeSlots[best].size)) best = k;
    });
    if (best >= 0) {
      const free = this.freeSlots[best];
      if (free.size === size) this.freeSlots.splice(best, 1);
      else this.freeSlots[best] = { base: free.base + size, size: free.size - size };
      return free.base;
    }
    const table = this.host.__indirect_function_table;
    const base = Math.ceil(table.length / align) * align;
    table.grow(base + size - table.length);
    return base;
  }

  release(block, tableBase, tableSize) {
    const table = this.host.__indirect_function_table;
    for (let i = tableBase; i < tableBase + tableSize; ++i) table.set(i, null);
    if (tableSize > 0) {
      // Kept in order, runs that touch joined.
      this.freeSlots.push({ base: tableBase, size: tableSize });
      this.freeSlots.sort((a, b) => a.base - b.base);
      this.freeSlots = this.freeSlots.reduce((runs, f) => {
        const last = runs[runs.length - 1];
        if (last && last.base + last.size === f.base) last.size += f.size;
        else runs.push({ ...f });
        return runs;
      }, []);
    }
    if (block !== 0) this.host.free(block);
  }

  // Releases every module loaded but those in `kept` (a set of handles).
  releaseAllBut(kept) {
    for (const [handle, module] of this.loaded) {
      if (kept.has(handle)) continue;
      this.loaded.delete(handle);
      this.release(module.block, module.tableBase, module.tableSize);
    }
  }

  // The functions the host imports as "loader".
  imports() {
    return {
      open: (path, length) => {
        try {
          return this.load(this.text(path, length));
        } catch (error) {
          this.lastError = error.message;
          return 0;
        }
      },
      error: (out, size) => {
        const bytes = new TextEncoder().encode(this.lastError);
        new Uint8Array(this.host.memory.buffer, out, size).set(bytes.subarray(0, size));
        return bytes.length;
      },
      close: (handle) => {
        const module = this.loaded.get(handle);
        if (!module) return;
        this.loaded.delete(handle);
        this.release(module.block, module.tableBase, module.tableSize);
      },
      // An exported record's address; nothing for a function or a name
      // the module does not export.
      symbol: (handle, name, length) => {
        const module = this.loaded.get(handle);
        const exported = module?.instance.exports[this.text(name, length)];
        return exported instanceof WebAssembly.Global ? module.memoryBase + exported.value : 0;
      },
      // A routine's address is an index into the function table, a
      // record's an address in memory: each is looked for where it lives.
      holds: (handle, word, code) => {
        const m = this.loaded.get(handle);
        const address = word >>> 0;
        if (!m) return 0;
        if (code) return address >= m.tableBase && address < m.tableBase + m.tableSize ? 1 : 0;
        return address >= m.memoryBase && address < m.memoryBase + m.memorySize ? 1 : 0;
      },
    };
  }
}
