import { defineConfig } from "@playwright/test";
import { cloudOrigin, cloudSecret, signInTokensFile } from "./tests/browser/cloudSettings";

// Debian's chromium against the built pages, served with the program's own fallback rule and
// security policy (written by the native build to the file named in CORVANE_PAGE_POLICY), and the
// cloud stand-in on the origin the pages were built for.
const port = Number(process.env.CORVANE_WEB_PORT ?? 4173);
const policy = process.env.CORVANE_PAGE_POLICY ?? "../build/debug/page-policy.txt";
const dist = process.env.CORVANE_WEB_DIST ?? "../build/debug/ui-dist";
const fixtures = process.env.CORVANE_WEB_FIXTURES ?? "../build/web-fixtures";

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
  // The daemon's tests (daemon.spec.ts, signin.daemon.spec.ts) need its fixed ports to themselves:
  // they run after the others, one at a time, across their files too.
  projects: [
    { name: "pages", testIgnore: /daemon\.spec\.ts/ },
    { name: "daemon", testMatch: /daemon\.spec\.ts/, dependencies: ["pages"], fullyParallel: false, workers: 1 },
  ],
  webServer: [
    // The fixture pages are built first, with the same settings as the pages themselves.
    {
      command: `npx vite build --config tests/browser/fixtures/vite.config.ts --logLevel warn --outDir ${fixtures} && node tests/browser/serve.mjs ${port} ${policy} ${dist} ${fixtures}`,
      url: `http://127.0.0.1:${port}/`,
      reuseExistingServer: false,
      timeout: 240_000,
    },
    // Tokens signed with the secret (each test mints its own), the one fixed token the frame tests
    // sign in with, and those the stand-in daemon issues in the sign-in flows.
    {
      command: `node ../dev/cloud/dist/main.js --port ${new URL(cloudOrigin).port || 443} --secret ${cloudSecret} --token scripted-token=ada@example.com --tokens-file ${signInTokensFile}`,
      url: `${cloudOrigin}/__dev/requests`,
      reuseExistingServer: false,
      timeout: 60_000,
    },
  ],
});
