import { readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";
import { bootSplashPlugin } from "./vite/bootSplashPlugin";

const pkg = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8")) as { version: string };

// The pages are served from the program's own scheme at its root, so asset paths stay absolute.
export default defineConfig({
  base: "/",
  plugins: [bootSplashPlugin()],
  esbuild: { jsx: "automatic" },
  server: { port: 1420, strictPort: true },
  define: {
    // The native build passes its crash-report endpoint; a bare web build reports nothing.
    __CRASH_ENDPOINT__: JSON.stringify(process.env.CORVANE_CRASH_ENDPOINT ?? ""),
    __RELEASE__: JSON.stringify(process.env.CORVANE_RELEASE ?? pkg.version),
    // The browser tests' harness (a scripted daemon link and the store's seed) goes only into a
    // debug build's pages: a release build leaves its code out altogether.
    __WITH_HARNESS__: JSON.stringify(process.env.CORVANE_WEB_HARNESS === "1"),
    // The cloud origin comes from the native build's setting, so the page and the program's
    // security policy always name the same one; a bare web build talks to the local stand-in.
    __API_ORIGIN__: JSON.stringify(process.env.CORVANE_API_ORIGIN ?? "http://127.0.0.1:8791"),
    // Build settings beside the cloud origin: where recordings play from, the booking site, and
    // the assistant's scheduling address.
    __CONTENT_ORIGIN__: JSON.stringify(process.env.CORVANE_CONTENT_ORIGIN ?? "http://127.0.0.1:8791"),
    __BOOKING_SITE__: JSON.stringify(process.env.CORVANE_BOOKING_SITE ?? "https://book.corvane.com"),
    __SCHEDULING_EMAIL__: JSON.stringify(process.env.CORVANE_SCHEDULING_EMAIL ?? "schedule@corvane.com"),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // Every script is a file of its own: the security policy allows no inline script.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      // Libraries mark their modules for server-component bundlers; that means nothing here.
      onwarn(warning, warn) {
        if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
      },
    },
  },
  test: {
    // Component tests say "@vitest-environment jsdom" at their top.
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    setupFiles: ["src/test/setup.ts"],
    // The first render of a component file pays for React and jsdom warming up; on a busy
    // machine that alone has passed the 5 s default.
    testTimeout: 20_000,
  },
});
