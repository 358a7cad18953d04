// `bench serve` of a layout on a free loopback port: resolves to the server
// and its address once it says where it listens; fails if it ends first.
import { spawn } from "node:child_process";

export function startServer(bench, layout, args = []) {
  const child = spawn(bench, ["serve", "--panel", layout, "--listen", "127.0.0.1:0", ...args], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((done, fail) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) done({ child, address: m[1] });
    });
    child.on("exit", (code) => fail(new Error(`bench serve ended (${code}): ${out}`)));
  });
}
