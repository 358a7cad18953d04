// The few WASI calls the bench host makes, over files held in memory: the
// page fetches every file the host may read before it starts, so that the
// host reads them as it reads files anywhere (a layout, a scenario, a
// module's bitmaps). Nothing is written; standard output and error go to
// the console a line at a time.

const errno = { success: 0, access: 2, badf: 8, inval: 28, isdir: 31, noent: 44, nosys: 52, notdir: 54 };
const filetype = { character_device: 2, directory: 3, regular_file: 4 };
const preopened = 3; // the one directory the host is given: the site's root

// "a/./b/../c" -> "a/c"; null for a path that climbs above the root.
export function normalise(path) {
  const parts = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      if (parts.length === 0) return null;
      parts.pop();
    } else parts.push(part);
  }
  return parts.join("/");
}

export class Wasi {
  // files: Map from a path under the root ("panel/trijet.toml") to its bytes.
  constructor(files, print = (line) => console.log(line)) {
    this.files = files;
    this.print = print;
    this.memory = null;
    this.open = new Map(); // fd -> { bytes, offset }
    this.nextFd = preopened + 1;
    this.pending = { 1: "", 2: "" };
  }

  attach(memory) {
    this.memory = memory;
  }

  isDirectory(path) {
    if (path === "") return true;
    const prefix = path + "/";
    for (const name of this.files.keys()) if (name.startsWith(prefix)) return true;
    return false;
  }

  view() {
    return new DataView(this.memory.buffer);
  }

  text(pointer, length) {
    return new TextDecoder().decode(new Uint8Array(this.memory.buffer, pointer, length));
  }

  imports() {
    const calls = {
      environ_sizes_get: (count, size) => {
        const v = this.view();
        v.setUint32(count, 0, true);
        v.setUint32(size, 0, true);
        return errno.success;
      },
      environ_get: () => errno.success,
      args_sizes_get: (count, size) => calls.environ_sizes_get(count, size),
      args_get: () => errno.success,
      fd_prestat_get: (fd, out) => {
        if (fd !== preopened) return errno.badf;
        const v = this.view();
        v.setUint8(out, 0); // a directory
        v.setUint32(out + 4, 1, true); // its name, "."
        return errno.success;
      },
      fd_prestat_dir_name: (fd, path, length) => {
        if (fd !== preopened) return errno.badf;
        if (length >= 1) new Uint8Array(this.memory.buffer, path, 1)[0] = ".".charCodeAt(0);
        return errno.success;
      },
      path_open: (dirfd, _dirflags, path, pathLength, oflags, _rightsBase, _rightsInheriting, _fdflags, fdOut) => {
        if (dirfd !== preopened) return errno.badf;
        const name = normalise(this.text(path, pathLength));
        if (name === null) return errno.access;
        const creates = (oflags & (1 | 4 | 8)) !== 0; // create, exclusive, truncate
        const bytes = this.files.get(name);
        if (bytes === undefined) return this.isDirectory(name) ? errno.isdir : creates ? errno.access : errno.noent;
        if (creates || (oflags & 2) !== 0) return creates ? errno.access : errno.notdir;
        const fd = this.nextFd++;
        this.open.set(fd, { bytes, offset: 0 });
        this.view().setUint32(fdOut, fd, true);
        return errno.success;
      },
      fd_close: (fd) => (this.open.delete(fd) ? errno.success : errno.badf),
      fd_read: (fd, iovs, count, readOut) => {
        const file = this.open.get(fd);
        if (!file) return errno.badf;
        const v = this.view();
        let read = 0;
        for (let i = 0; i < count; ++i) {
          const base = v.getUint32(iovs + 8 * i, true);
          const length = v.getUint32(iovs + 8 * i + 4, true);
          const chunk = file.bytes.subarray(file.offset, file.offset + length);
          new Uint8Array(this.memory.buffer, base, chunk.length).set(chunk);
          file.offset += chunk.length;
          read += chunk.length;
          if (chunk.length < length) break;
        }
        v.setUint32(readOut, read, true);
        return errno.success;
      },
      fd_seek: (fd, offset, whence, out) => {
        const file = this.open.get(fd);
        if (!file) return errno.badf;
        const from = [0, file.offset, file.bytes.length][whence];
        const to = from === undefined ? -1 : from + Number(offset);
        if (to < 0) return errno.inval;
        file.offset = to;
        this.view().setBigUint64(out, BigInt(to), true);
        return errno.success;
      },
      fd_write: (fd, iovs, count, writtenOut) => {
        if (fd !== 1 && fd !== 2) return errno.badf;
        const v = this.view();
        let written = 0;
        for (let i = 0; i < count; ++i) {
          const base = v.getUint32(iovs + 8 * i, true);
          const length = v.getUint32(iovs + 8 * i + 4, true);
          this.pending[fd] += this.text(base, length);
          written += length;
        }
        const lines = this.pending[fd].split("\n");
        this.pending[fd] = lines.pop();
        for (const line of lines) this.print(line);
        v.setUint32(writtenOut, written, true);
        return errno.success;
      },
      fd_fdstat_get: (fd, out) => {
        const type = fd <= 2 ? filetype.character_device : fd === preopened ? filetype.directory : this.open.has(fd) ? filetype.regular_file : null;
        if (type === null) return errno.badf;
        const v = this.view();
        v.setUint8(out, type);
        v.setUint16(out + 2, 0, true);
        v.setBigUint64(out + 8, 0xffffffffffffffffn, true);
        v.setBigUint64(out + 16, 0xffffffffffffffffn, true);
        return errno.success;
      },
      fd_fdstat_set_flags: () => errno.success,
      path_filestat_get: (dirfd, _flags, path, pathLength, out) => {
        if (dirfd !== preopened) return errno.badf;
        const name = normalise(this.text(path, pathLength));
        if (name === null) return errno.access;
        const bytes = this.files.get(name);
        const directory = bytes === undefined && this.isDirectory(name);
        if (bytes === undefined && !directory) return errno.noent;
        const v = this.view();
        for (let i = 0; i < 64; i += 8) v.setBigUint64(out + i, 0n, true);
        v.setUint8(out + 16, directory ? filetype.directory : filetype.regular_file);
        v.setBigUint64(out + 24, 1n, true);
        v.setBigUint64(out + 32, BigInt(directory ? 0 : bytes.length), true);
        return errno.success;
      },
      clock_time_get: (_id, _precision, out) => {
        this.view().setBigUint64(out, BigInt(Math.round(performance.now() * 1e6)), true);
        return errno.success;
      },
      random_get: (buffer, length) => {
        crypto.getRandomValues(new Uint8Array(this.memory.buffer, buffer, length));
        return errno.success;
      },
      proc_exit: (code) => {
        throw new Error(`the bench exited with status ${code}`);
      },
    };
    // A call the host was not expected to make answers "not supported".
    return new Proxy(calls, { get: (target, name) => target[name] ?? (() => errno.nosys) });
  }
}
