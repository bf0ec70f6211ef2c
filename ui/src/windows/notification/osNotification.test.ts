import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n, type TextKey } from "../../i18n";
import * as reporting from "../../lib/reporting";
import { createMockShellHost, createShell, type MockShellHost } from "../../shell";
import { buildCard } from "./cards";
import { raiseOsNotification } from "./osNotification";

let host: MockShellHost;
const t = (key: TextKey, values?: Record<string, unknown>) => i18n.t(key, values);
const reminder = buildCard("reminder", { type: "calendar:reminder", event: { id: "e", title: "Sync" }, minutesUntil: 2 });
const detection = buildCard("meeting-detected", { type: "calendar:meeting-detected", event: { id: "e" }, source: "app" });

beforeEach(() => {
  host = createMockShellHost();
  vi.spyOn(reporting, "captureError").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const facilities = () => createShell(host.window("notification")).facilities;
const asked = () => host.calls.map((c) => c.cmd.replace("plugin:notification|", ""));

describe("the desktop notification", () => {
  it.each([
    // page permission, the shell's answer, the answer to a request, shown?, what was asked
    ["default", true, "granted", true, ["is_permission_granted", "notify"]],
    ["default", false, "granted", true, ["is_permission_granted", "request_permission", "notify"]],
    ["default", false, "denied", false, ["is_permission_granted", "request_permission"]],
    ["granted", false, "denied", true, ["notify"]],
    ["denied", true, "granted", true, ["request_permission", "notify"]],
    ["denied", true, "default", false, ["request_permission"]],
  ] as const)("with the page's permission %s, the shell's %s and a request answered %s: shown %s", async (page, shell, request, shown, calls) => {
    host.handle("plugin:notification|is_permission_granted", () => shell);
    host.handle("plugin:notification|request_permission", () => request);
    host.handle("plugin:notification|notify", () => 7);
    await expect(raiseOsNotification(facilities(), reminder, t, () => page)).resolves.toBe(shown);
    expect(asked()).toEqual(calls);
  });

  it("carries the card's texts and the default sound", async () => {
    host.handle("plugin:notification|is_permission_granted", () => true);
    host.handle("plugin:notification|notify", () => 7);
    await raiseOsNotification(facilities(), reminder, t, () => "default");
    expect(host.calls.at(-1)!.args).toEqual({ options: { title: "Meeting reminder", body: "Sync starts in 2 min", sound: "default" } });
  });

  it("reports a failure quietly by the card's kind and never rejects", async () => {
    host.handle("plugin:notification|is_permission_granted", () => true);
    host.handle("plugin:notification|notify", () => {
      throw "no notification server answered";
    });
    await expect(raiseOsNotification(facilities(), detection, t, () => "default")).resolves.toBe(false);
    await expect(raiseOsNotification(facilities(), reminder, t, () => "default")).resolves.toBe(false);
    expect(vi.mocked(reporting.captureError).mock.calls.map((c) => c[2])).toEqual([
      { message: "[notification] native notification failed (meeting-detected)" },
      { message: "[notification] native notification failed (reminder)" },
    ]);
  });
});
