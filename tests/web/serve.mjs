// A static file server for the page on the loopback address: what
// `tools/serve-page` runs and what the browser tests start. Only files under
// the site's folder are served; nothing is written.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".toml": "text/plain; charset=utf-8",
  ".bmp": "image/bmp",
  ".png": "image/png",
  ".ttf": "font/ttf",
};

// Serves `root` on 127.0.0.1:`port` (0: any free port); resolves to the server
// and its address.
export async function serve(root, port = 0) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, "http://localhost");
      let name;
      try {
        name = decodeURIComponent(url.pathname);
      } catch {
        throw Object.assign(new Error("bad escape"), { status: 400 });
      }
      if (name.includes("\0")) throw Object.assign(new Error("NUL in the path"), { status: 400 });
      let path = normalize(join(base, name));
      if (path !== base && !path.startsWith(base + sep)) throw Object.assign(new Error("outside"), { status: 403 });
      if ((await stat(path)).isDirectory()) path = join(path, "index.html");
      const body = await readFile(path);
      response.writeHead(200, { "Content-Type": types[extname(path)] ?? "application/octet-stream", "Cache-Control": "no-cache" });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch (error) {
      const status = error.status ?? (error.code === "ENOENT" || error.code === "ENOTDIR" ? 404 : 500);
      response.writeHead(status, { "Content-Type": "text/plain" });
      response.end(`${status}\n`);
    }
  });
  await new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", done);
  });
  return { server, address: `http://127.0.0.1:${server.address().port}/` };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, port] = [process.argv[2], Number(process.env.PORT ?? process.argv[3] ?? 8080)];
  if (!root) {
    console.error("usage: serve.mjs SITE_DIR [PORT]");
    process.exit(2);
  }
  try {
    await stat(join(root, "index.html"));
    const { address } = await serve(root, port);
    console.log(`the page: ${address}  (Ctrl+C stops)`);
  } catch (error) {
    console.error(`serve.mjs: ${error.code === "ENOENT" ? `${root}: no index.html; build the page first (tools/build)` : error.message}`);
    process.exit(1);
  }
}
