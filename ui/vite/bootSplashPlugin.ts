// Builds the page's first-paint script (src/app/bootSplashScript.ts) as one classic script and
// places it in index.html right after the static splash, which it fills with the en-US loading
// text. Classic, because it has to run while the page is parsed, before the first paint; a file,
// because the security policy allows no inline script. Only a build makes the file: the dev server
// answers for it from source, and the test runner needs none.

import { createHash } from "node:crypto";
import { fileURLToPath } from "node:url";
import { build, type Plugin, type Rollup } from "vite";
import enUS from "../src/i18n/locales/en-US";

const ENTRY = fileURLToPath(new URL("../src/app/bootSplashScript.ts", import.meta.url));
const DEV_PATH = "/boot-splash.js";
const TEXT_SLOT = /(<p data-boot-splash-text>)(<\/p>)/;

async function bundle(minify: boolean): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "warn",
    build: {
      write: false,
      minify,
      target: "es2022",
      lib: { entry: ENTRY, formats: ["iife"], name: "corvaneBootSplash" },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rollup.RollupOutput[];
  const chunk = outputs[0]?.output.find((o): o is Rollup.OutputChunk => o.type === "chunk");
  if (!chunk) throw new Error("the first-paint script built to nothing");
  return chunk.code;
}

const escapeHtml = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

export function bootSplashPlugin(): Plugin {
  let path = DEV_PATH;
  let building = false;
  return {
    name: "corvane-boot-splash",
    configResolved(config) {
      building = config.command === "build";
    },
    async buildStart() {
      if (!building || this.meta.watchMode) return;
      const source = await bundle(true);
      const hash = createHash("sha256").update(source).digest("base64url").slice(0, 8);
      path = `/assets/boot-splash-${hash}.js`;
      this.emitFile({ type: "asset", fileName: path.slice(1), source });
    },
    configureServer(server) {
      server.middlewares.use(DEV_PATH, (_req, res, next) => {
        bundle(false).then((code) => {
          res.setHeader("Content-Type", "text/javascript; charset=utf-8");
          res.end(code);
        }, next);
      });
    },
    transformIndexHtml(html) {
      // Pages without the static splash (the browser tests' fixture pages) are left alone.
      if (!html.includes("data-boot-splash")) return html;
      if (!TEXT_SLOT.test(html)) throw new Error("index.html has no slot for the splash text");
      return {
        html: html.replace(TEXT_SLOT, `$1${escapeHtml(enUS.common.loading)}$2`),
        tags: [{ tag: "script", attrs: { src: path }, injectTo: "body" }],
      };
    },
  };
}
