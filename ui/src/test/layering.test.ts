// @vitest-environment node
// The lint suite keeps the folders importing one way: a planted import against the layering
// fails it, and the same import in the allowed direction passes.
import { spawnSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const root = fileURLToPath(new URL("../..", import.meta.url));
const RULE = "import/no-restricted-paths";

// The circle rule reads the files an import names from disk, so it runs only where the probe is one.
async function ruleErrors(rule: string, file: string, code: string): Promise<string[]> {
  const eslint = new ESLint({ cwd: root, ...(rule === RULE ? { overrideConfig: { rules: { "import/no-cycle": "off" } } } : {}) });
  const [result] = await eslint.lintText(code, { filePath: `${root}/${file}` });
  return result!.messages.filter((m) => m.ruleId === rule).map((m) => m.message);
}
const boundaryErrors = (file: string, code: string) => ruleErrors(RULE, file, code);

describe("the import layering", () => {
  it.each<[string, string, string, boolean]>([
    ["a service importing app/", "src/lib/probe.ts", 'import { Splash } from "../app/screens";', false],
    ["a feature importing app/", "src/features/chat/probe.ts", 'import { RootGate } from "../../app/RootGate";', false],
    ["a screen importing a window", "src/screens/home/probe.ts", 'import { hudSession } from "../../windows/hud/hudSession";', false],
    ["a window importing a screen", "src/windows/hud/probe.ts", 'import { ComingSoonView } from "../../screens/placeholder/ComingSoon";', false],
    ["a feature importing a screen", "src/features/recording/probe.ts", 'import { SignInScreen } from "../../screens/signin/SignInScreen";', false],
    ["a service importing a feature", "src/api/probe.ts", 'import { openInstantMeeting } from "../features/recording/page";', false],
    ["app/ importing anything", "src/app/probe.ts", 'import { ComingSoonView } from "../screens/placeholder/ComingSoon";', true],
    ["a window importing a feature", "src/windows/hud/probe.ts", 'import { AskTab } from "../../features/chat/AskTab";', true],
    ["a screen importing a feature", "src/screens/meetings/probe.ts", 'import { openInstantMeeting } from "../../features/recording/page";', true],
    ["the daemon importing the shell", "src/daemon/probe.ts", 'import { shell } from "../shell";', true],
    ["the kit importing the daemon", "src/components/probe.ts", 'import { createDaemonLink } from "../daemon/link";', true],
    ["the daemon importing the kit", "src/daemon/probe.ts", 'import { Button } from "../components/Button";', false],
    ["the daemon importing the stores", "src/daemon/probe.ts", 'import { createAppStore } from "../stores/appStore";', true],
    ["the stores importing the daemon", "src/stores/probe.ts", 'import { createDaemonLink } from "../daemon/link";', false],
    ["the stores importing the cloud client", "src/stores/probe.ts", 'import { keys } from "../api/keys";', true],
    ["the cloud client importing the stores", "src/api/probe.ts", 'import { createAppStore } from "../stores/appStore";', false],
    ["the cloud client importing the daemon's handlers", "src/api/probe.ts", 'import { mainHandlers } from "../daemon/mainHandlers";', false],
    ["the cloud client importing the texts", "src/api/probe.ts", 'import { i18n } from "../i18n";', true],
    ["the texts importing the preferences", "src/i18n/probe.ts", 'import { createPreferencesStore } from "../stores/preferencesStore";', false],
    ["lib/ importing the texts", "src/lib/probe.ts", 'import { i18n } from "../i18n";', false],
    ["lib/ importing the shell", "src/lib/probe.ts", 'import { shell } from "../shell";', true],
    ["the shell importing lib/", "src/shell/probe.ts", 'import { copyText } from "../lib/clipboard";', false],
    ["the shell importing a store's type", "src/shell/probe.ts", 'import type { AppState } from "../stores/appState";', false],
    ["a test of lib/ importing the stores", "src/lib/probe.test.ts", 'import { createAppStore } from "../stores/appStore";', false],
    ["a feature writing the store at will", "src/features/chat/probe.ts", 'import { frameStore } from "../../stores/frameStore";', false],
    ["a screen writing the store at will", "src/screens/home/probe.tsx", 'import { frameStore } from "../../stores/frameStore";', false],
    ["the daemon handlers writing the store", "src/daemon/probe.ts", 'import { frameStore } from "../stores/frameStore";', true],
    ["a feature's test standing in for the daemon", "src/features/chat/probe.test.ts", 'import { frameStore } from "../../stores/frameStore";', true],
  ])("%s", async (_name, file, code, allowed) => {
    const errors = await boundaryErrors(file, code);
    if (allowed) expect(errors).toEqual([]);
    else expect(errors).toHaveLength(1);
  }, 60_000);

  it("refuses a circle of imports, a dynamic import among them", async () => {
    const a = "src/lib/plantedCircleA.ts";
    const b = "src/lib/plantedCircleB.ts";
    const circle = 'import { b } from "./plantedCircleB";\nexport const a = b;\n';
    writeFileSync(`${root}/${a}`, circle);
    writeFileSync(`${root}/${b}`, 'export const b = async () => (await import("./plantedCircleA")).a;\n');
    try {
      expect(await ruleErrors("import/no-cycle", a, circle)).toHaveLength(1);
      expect(await ruleErrors("import/no-cycle", a, "export const a = 1;\n")).toEqual([]);
    } finally {
      rmSync(`${root}/${a}`, { force: true });
      rmSync(`${root}/${b}`, { force: true });
    }
  }, 60_000);

  it("fails the lint suite while a file outside app/ imports from it", () => {
    const planted = "src/lib/plantedLayeringProbe.ts";
    writeFileSync(`${root}/${planted}`, 'export { Splash } from "../app/screens";\n');
    try {
      const run = spawnSync(process.execPath, ["scripts/lint.mjs", "--no-types", planted], { cwd: root, encoding: "utf8" });
      expect(run.status).toBe(1);
      expect(run.stdout).toContain(RULE);
      expect(run.stdout).toMatch(/lint: 0 passed, 1 failed/);
    } finally {
      rmSync(`${root}/${planted}`, { force: true });
    }
    const clean = spawnSync(process.execPath, ["scripts/lint.mjs", "--no-types", "src/lib/links.ts"], { cwd: root, encoding: "utf8" });
    expect(clean.stdout).toMatch(/lint: 1 passed, 0 failed/);
    expect(clean.status).toBe(0);
  }, 120_000);
});
