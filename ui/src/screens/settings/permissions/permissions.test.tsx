// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, type MockShellHost } from "../../../shell";
import { renderScreen } from "../../../test/renderScreen";
import "../settingsCloud";
import PermissionsTab, { RECHECK_AFTER_OPEN_MS } from "./PermissionsTab";
import { deviceEntries, selectedIndex } from "./devices";
import { POLL_INTERVAL_MS, POLL_LIMIT_MS, pollPermission } from "./poll";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("device entries and the selection", () => {
  it.each([
    ["a listed name", ["Default Mic", "USB Mic"], " USB Mic ", 1],
    ["a name no longer listed", ["Default Mic", "USB Mic"], "Old Mic", 0],
    ["a blank setting", ["Default Mic", "USB Mic"], "  ", 0],
    ["no setting", ["Default Mic"], undefined, 0],
    ["no devices", [], "USB Mic", -1],
    ["equal names", ["Headset", "Headset", "Speaker"], "Headset", 0],
  ])("%s selects entry %#", (_what, names, setting, index) => {
    expect(selectedIndex(deviceEntries(names, "audioinput"), setting)).toBe(index);
  });

  it("drops blank names, keeps equal ones, and makes the first the default", () => {
    const entries = deviceEntries(["Headset", " ", "Headset", 7, "Speaker"], "audiooutput");
    expect(entries.map((e) => [e.label, e.isDefault, e.kind])).toEqual([
      ["Headset", true, "audiooutput"],
      ["Headset", false, "audiooutput"],
      ["Speaker", false, "audiooutput"],
    ]);
    expect(deviceEntries(null, "audioinput")).toEqual([]);
  });
});

describe("the permission poll", () => {
  it("notices a permission granted 10 s after the request within one interval", async () => {
    vi.useFakeTimers();
    const start = Date.now();
    const check = vi.fn(async () => (Date.now() - start >= 10_000 ? 1 : 0));
    let outcome: unknown;
    void pollPermission(check).then((o) => (outcome = o));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(outcome).toBeUndefined();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(outcome).toBe(1);
    expect(check).toHaveBeenCalledTimes(7);
  });

  it("stops after 60 s, and a failing check decides nothing", async () => {
    vi.useFakeTimers();
    const check = vi.fn(async () => {
      if (check.mock.calls.length === 3) throw new Error("busy");
      return 0;
    });
    let outcome: unknown;
    void pollPermission(check).then((o) => (outcome = o));
    await vi.advanceTimersByTimeAsync(POLL_LIMIT_MS - 1);
    expect(outcome).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toBe("timeout");
    const calls = check.mock.calls.length;
    expect(calls).toBe(Math.ceil(POLL_LIMIT_MS / POLL_INTERVAL_MS) - 1);
    await vi.advanceTimersByTimeAsync(10 * POLL_INTERVAL_MS);
    expect(check).toHaveBeenCalledTimes(calls);
  });

  it("ends at a denial", async () => {
    vi.useFakeTimers();
    let outcome: unknown;
    void pollPermission(async () => -1).then((o) => (outcome = o));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(outcome).toBe(-1);
  });
});

// A native side that answers as on Linux unless a test says otherwise.
function nativeHost(answers: Record<string, (args: Record<string, unknown>) => unknown> = {}): MockShellHost {
  const host = createMockShellHost();
  const base: Record<string, () => unknown> = {
    audio_list_devices: () => ["Default Mic", "USB Mic"],
    audio_list_output_devices: () => ["Speakers", "Headphones"],
    audio_check_microphone_permission: () => 1,
    audio_request_microphone_permission: () => true,
    audio_open_microphone_settings: () => null,
    audio_check_system_audio_permission: () => 1,
    audio_request_system_audio_permission: () => false,
    audio_open_system_audio_settings: () => null,
    audio_check_full_disk_access_permission: () => 1,
    audio_open_full_disk_access_settings: () => null,
    check_accessibility_permission: () => 1,
    request_accessibility_permission: () => true,
    open_accessibility_settings: () => null,
    "plugin:notification|is_permission_granted": () => true,
    "plugin:notification|request_permission": () => "granted",
    "plugin:opener|open_url": () => null,
  };
  for (const [cmd, answer] of Object.entries({ ...base, ...answers })) host.handle(cmd, answer);
  return host;
}

const sectionTitles = () => [...document.querySelectorAll("legend")].map((l) => l.textContent);
const count = (host: MockShellHost, cmd: string) => host.calls.filter((c) => c.cmd === cmd).length;

describe("the Permissions tab", () => {
  it("on this platform shows every permission granted, no accessibility, and the devices with the default chosen", async () => {
    const view = renderScreen(<PermissionsTab />, { host: nativeHost() });
    expect(await screen.findByRole("combobox", { name: "Input Device" })).toBeTruthy();
    expect(sectionTitles()).toEqual(["AUDIO DEVICES", "SYSTEM AUDIO", "NOTIFICATIONS", "FILE ACCESS"]);
    await waitFor(() => expect(screen.getAllByText("Granted")).toHaveLength(3));
    expect(count(view.host, "audio_check_system_audio_permission")).toBe(0);
    expect(screen.getByRole("combobox", { name: "Input Device" }).textContent).toBe("Default Mic");
    expect(screen.getByRole("combobox", { name: "Output Device" }).textContent).toBe("Speakers");
    expect(view.daemon!.sent).toEqual([]);
  }, 60_000);

  it("sends the chosen devices, and puts a choice back when the daemon cannot be told", async () => {
    const view = renderScreen(<PermissionsTab />, { host: nativeHost(), app: { connected: true } });
    fireEvent.click(await screen.findByRole("combobox", { name: "Input Device" }));
    fireEvent.click(await screen.findByRole("option", { name: "USB Mic" }));
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "mic_device", value: "USB Mic" });
    expect(screen.getByRole("combobox", { name: "Input Device" }).textContent).toBe("USB Mic");

    act(() => view.store.setConnected(false));
    fireEvent.click(screen.getByRole("combobox", { name: "Output Device" }));
    fireEvent.click(await screen.findByRole("option", { name: "Headphones" }));
    expect(view.daemon!.sent.some((m) => (m as { key?: string }).key === "speaker_device")).toBe(false);
    expect(await screen.findByText("Not connected to daemon. Please wait a moment and try again.")).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Output Device" }).textContent).toBe("Speakers");
    expect(view.store.getSnapshot().settings.speaker_device).toBeUndefined();
  }, 60_000);

  it("of two devices with one name, keeps the one picked shown as chosen", async () => {
    const view = renderScreen(<PermissionsTab />, { host: nativeHost({ audio_list_devices: () => ["Default Mic", "USB Mic", "USB Mic"] }), app: { connected: true } });
    fireEvent.click(await screen.findByRole("combobox", { name: "Input Device" }));
    fireEvent.click((await screen.findAllByRole("option", { name: "USB Mic" }))[1]!);
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "mic_device", value: "USB Mic" });
    fireEvent.click(screen.getByRole("combobox", { name: "Input Device" }));
    const options = await screen.findAllByRole("option");
    expect(options.map((o) => o.getAttribute("aria-selected"))).toEqual(["false", "false", "true"]);
  }, 60_000);

  it.each([
    [
      "the notification settings",
      { "plugin:notification|is_permission_granted": () => false },
      () => within(screen.getByRole("group", { name: "Notification Permission" })).findByRole("button", { name: "Open System Settings" }),
      "plugin:notification|is_permission_granted",
    ],
    [
      "the microphone settings",
      { audio_list_devices: () => [], audio_check_microphone_permission: () => -1 },
      () => screen.findByRole("button", { name: "Microphone permission" }),
      "audio_list_devices",
    ],
  ])("reads the state again 2000 ms after opening %s, and not once the tab is gone", async (_what, answers, button, recheck) => {
    const host = nativeHost(answers);
    const flush = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    // The tab's own read when it opens is in before anything is pressed.
    const render = async () => {
      const reads = count(host, recheck);
      const view = renderScreen(<PermissionsTab />, { host });
      await waitFor(() => expect(count(host, recheck)).toBe(reads + 1));
      return view;
    };
    const first = await render();
    const open = await button();
    vi.useFakeTimers();
    fireEvent.click(open);
    await flush();
    const before = count(host, recheck);
    await act(async () => void (await vi.advanceTimersByTimeAsync(RECHECK_AFTER_OPEN_MS)));
    expect(count(host, recheck)).toBe(before + 1);
    vi.useRealTimers();
    first.unmount();

    const second = await render();
    const again = await button();
    vi.useFakeTimers();
    fireEvent.click(again);
    await flush();
    const opened = count(host, recheck);
    second.unmount();
    await act(async () => void (await vi.advanceTimersByTimeAsync(5 * RECHECK_AFTER_OPEN_MS)));
    expect(count(host, recheck)).toBe(opened);
    expect(vi.getTimerCount()).toBe(0);
  }, 60_000);

  it("reads every state again when the window regains focus", async () => {
    let devices = ["Default Mic"];
    const view = renderScreen(<PermissionsTab />, { host: nativeHost({ audio_list_devices: () => devices }) });
    await screen.findByRole("combobox", { name: "Input Device" });
    const before = count(view.host, "audio_list_devices");
    devices = ["Dock Mic", "Default Mic"];
    act(() => void window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Input Device" }).textContent).toBe("Dock Mic"));
    expect(count(view.host, "audio_list_devices")).toBe(before + 1);
    expect(count(view.host, "audio_check_full_disk_access_permission")).toBeGreaterThan(1);
  }, 60_000);

  it("without an input device asks for the microphone and polls until it is granted, even after the tab is left", async () => {
    let granted = false;
    const host = nativeHost({
      audio_list_devices: () => (granted ? ["Default Mic"] : []),
      audio_list_output_devices: () => [],
      audio_check_microphone_permission: () => (granted ? 1 : 0),
    });
    const view = renderScreen(<PermissionsTab />, { host });
    const ask = await screen.findByRole("button", { name: "Microphone permission" });
    expect(screen.getByText("We need these permissions to record calls")).toBeTruthy();
    expect(screen.getByText("Not detected")).toBeTruthy();
    vi.useFakeTimers();
    fireEvent.click(ask);
    await act(async () => void (await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS)));
    const checks = count(host, "audio_check_microphone_permission");
    view.unmount();
    await act(async () => void (await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS)));
    expect(count(host, "audio_check_microphone_permission")).toBe(checks + 3);
    granted = true;
    await act(async () => void (await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)));
    // Decided: the poll refreshes once and ends.
    const lists = count(host, "audio_list_devices");
    await act(async () => void (await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS)));
    expect(count(host, "audio_list_devices")).toBe(lists);
    expect(count(host, "audio_check_microphone_permission")).toBe(checks + 5);
  }, 60_000);

  it("with the microphone denied opens the system settings instead of asking, and says so", async () => {
    const host = nativeHost({ audio_list_devices: () => [], audio_check_microphone_permission: () => -1 });
    renderScreen(<PermissionsTab />, { host });
    expect(await screen.findByText("Microphone access denied. Enable Corvane in System Settings → Privacy & Security → Microphone, then click Recheck.")).toBeTruthy();
    expect(screen.getByText("Microphone permission denied")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Microphone permission" }));
    await waitFor(() => expect(count(host, "audio_open_microphone_settings")).toBe(1));
    expect(count(host, "audio_request_microphone_permission")).toBe(0);
  }, 60_000);

  it("a failing request shows its message and reads as denied", async () => {
    const host = nativeHost({
      audio_list_devices: () => [],
      audio_check_microphone_permission: () => 0,
      audio_request_microphone_permission: () => {
        throw { kind: "permissionDenied", message: "no capture device" };
      },
    });
    renderScreen(<PermissionsTab />, { host });
    fireEvent.click(await screen.findByRole("button", { name: "Microphone permission" }));
    expect(await screen.findByText("no capture device")).toBeTruthy();
    expect(screen.getByText("Microphone access denied. Enable Corvane in System Settings → Privacy & Security → Microphone, then click Recheck.")).toBeTruthy();
  }, 60_000);

  it("on macOS reads system audio and accessibility from their commands", async () => {
    vi.stubGlobal("navigator", { ...navigator, userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15" });
    const host = nativeHost({
      audio_check_system_audio_permission: () => 0,
      check_accessibility_permission: () => -1,
      audio_check_full_disk_access_permission: () => {
        throw "no answer";
      },
      "plugin:notification|is_permission_granted": () => false,
    });
    vi.stubGlobal("Notification", { permission: "denied" });
    renderScreen(<PermissionsTab />, { host });
    await waitFor(() => expect(sectionTitles()).toEqual(["AUDIO DEVICES", "SYSTEM AUDIO", "NOTIFICATIONS", "FILE ACCESS", "ACCESSIBILITY"]));
    const system = screen.getByRole("group", { name: "System Audio Permission" });
    expect(await within(system).findByRole("button", { name: "Grant Permission" })).toBeTruthy();
    expect(within(screen.getByRole("group", { name: "Accessibility Access" })).getByText("Denied")).toBeTruthy();
    await waitFor(() => expect(within(screen.getByRole("group", { name: "File Access" })).getByText("Not determined")).toBeTruthy());
    expect(screen.getByText("Notifications are blocked. Enable Corvane in System Settings → Notifications, then click Recheck.")).toBeTruthy();
    fireEvent.click(within(screen.getByRole("group", { name: "Notification Permission" })).getByRole("button", { name: "Open System Settings" }));
    await waitFor(() => expect(host.calls.find((c) => c.cmd === "plugin:opener|open_url")?.args.url).toMatch(/^x-apple\.systempreferences:/));
  }, 60_000);
});
