// The lint suite: the type check over the whole tree, then ESLint. Each linted file counts as
// one check, the type check as one more; the closing line says how many passed and failed, and
// the exit status is non-zero when any failed.
//   node scripts/lint.mjs                 everything
//   node scripts/lint.mjs --no-types F... ESLint alone, on the files given
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";

const root = fileURLToPath(new URL("..", import.meta.url));
const args = process.argv.slice(2);
const types = !args.includes("--no-types");
const files = args.filter((a) => !a.startsWith("--"));

let passed = 0;
let failed = 0;

if (types) {
  const tsc = spawnSync(process.execPath, ["node_modules/typescript/bin/tsc", "--noEmit", "-p", "tsconfig.json"], {
    cwd: root,
    stdio: "inherit",
  });
  if (tsc.status === 0) passed++;
  else {
    failed++;
    console.log("tsc --noEmit: FAILED");
  }
}

const eslint = new ESLint({ cwd: root });
const results = await eslint.lintFiles(files.length ? files : ["."]);
const formatter = await eslint.loadFormatter("stylish");
const report = await formatter.format(results);
if (report) console.log(report);
for (const r of results) {
  if (r.errorCount > 0 || r.fatalErrorCount > 0) failed++;
  else passed++;
}

console.log(`lint: ${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
