import { defineConfig } from "@playwright/test";

// Debian's chromium against the built pages, served with the program's own fallback rule and
// security policy (written by the native build to the file named in CORVANE_PAGE_POLICY).
const port = Number(process.env.CORVANE_WEB_PORT ?? 4173);
const policy = process.env.CORVANE_PAGE_POLICY ?? "../build/debug/page-policy.txt";

export default defineConfig({
  testDir: "tests/browser",
  workers: 2,
  fullyParallel: true,
  retries: 0,
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [["list"]],
  outputDir: "../build/web-artifacts/results",
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    browserName: "chromium",
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
  // The daemon's tests need its fixed ports to themselves: they run after the others, one at a time.
  projects: [
    { name: "pages", testIgnore: /daemon\.spec\.ts/ },
    { name: "daemon", testMatch: /daemon\.spec\.ts/, dependencies: ["pages"], fullyParallel: false },
  ],
  webServer: {
    command: `node tests/browser/serve.mjs ${port} ${policy}`,
    url: `http://127.0.0.1:${port}/`,
    reuseExistingServer: false,
    timeout: 60_000,
  },
});
