// Serves the built pages the way the program's asset scheme does: every path that is not a file of
// the build answers with /index.html, and every answer carries the program's security policy.
//
//   node tests/browser/serve.mjs PORT POLICY_FILE DIST_DIR [FIXTURES_DIR]
//
// The test-only fixture pages (tests/browser/fixtures) are served under /fixtures/ on the same
// origin and policy.

import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const [port, policyFile, distDir, fixturesDir] = process.argv.slice(2);
const dist = join(distDir ?? fileURLToPath(new URL("../../dist/", import.meta.url)), "/");
const fixtures = fixturesDir ? join(fixturesDir, "/") : null;
const policy = (await readFile(policyFile, "utf8")).trim();
if (!policy.includes("script-src")) throw new Error(`${policyFile} holds no security policy`);

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webp": "image/webp",
  ".woff2": "font/woff2",
  ".json": "application/json",
};

async function fileFor(pathname) {
  let relative = normalize(decodeURIComponent(pathname)).replace(/^([/\\])+/, "");
  if (relative.startsWith("..")) return join(dist, "index.html");
  let root = dist;
  if (fixtures && relative.startsWith("fixtures/")) {
    root = fixtures;
    relative = relative.slice("fixtures/".length);
  }
  const candidate = join(root, relative);
  try {
    if ((await stat(candidate)).isFile()) return candidate;
  } catch {
    // not a file of the build
  }
  return join(dist, "index.html");
}

createServer(async (req, res) => {
  const file = await fileFor(new URL(req.url ?? "/", "http://localhost").pathname);
  const body = await readFile(file);
  res.writeHead(200, {
    "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
    "Content-Security-Policy": policy,
    "Cache-Control": "no-cache",
    "X-Content-Type-Options": "nosniff",
  });
  res.end(body);
}).listen(Number(port), "127.0.0.1", () => console.log(`serving ${dist} on ${port}`));
