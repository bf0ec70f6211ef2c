// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { useLocation } from "react-router";
import { Toaster } from "sonner";
import { renderScreen } from "../../test/renderScreen";
import { createMockShellHost } from "../../shell";
import { telemetry } from "../../lib/reporting";
import * as reporting from "../../lib/reporting";
import { restart } from "../../features/desktop/process";
import { CommandPalette } from "./CommandPalette";
import { DesktopIntegration } from "./DesktopIntegration";
import { useShellDesktop } from "./index";
import { TRAY_ID } from "./tray";

function ShellDesktop() {
  useShellDesktop();
  const { pathname } = useLocation();
  return (
    <>
      <p data-testid="path">{pathname}</p>
      <CommandPalette />
    </>
  );
}

const cmds = (host: ReturnType<typeof createMockShellHost>) => host.calls.map((c) => c.cmd);

function hostWith(options: { granted?: boolean; startFails?: boolean } = {}) {
  const host = createMockShellHost();
  host.handle("get_daemon_repair_status", () => 0);
  host.handle("plugin:window|set_title", () => null);
  host.handle("plugin:window|show", () => null);
  host.handle("plugin:window|hide", () => null);
  host.handle("plugin:window|unminimize", () => null);
  host.handle("plugin:window|set_focus", () => null);
  host.handle("plugin:process|exit", () => null);
  host.handle("plugin:process|restart", () => null);
  host.handle("plugin:notification|is_permission_granted", () => options.granted ?? false);
  host.handle("plugin:notification|request_permission", () => "granted");
  host.handle("start_meeting_detection", () => {
    if (options.startFails) throw { kind: "meetingDetection", message: "detector state poisoned" };
    return null;
  });
  host.handle("stop_meeting_detection", () => null);
  host.handle("plugin:updater|check", () => null);
  return host;
}

describe("shell start", () => {
  it("titles the window, starts meeting detection until the shell goes, and asks for notifications", async () => {
    const host = hostWith();
    const view = renderScreen(<ShellDesktop />, { host });
    await waitFor(() => expect(cmds(host)).toContain("plugin:notification|request_permission"));
    expect(host.calls.find((c) => c.cmd === "plugin:window|set_title")?.args).toEqual({ label: "main", title: "Corvane Assistant" });
    expect(cmds(host)).toContain("start_meeting_detection");
    expect(cmds(host)).not.toContain("stop_meeting_detection");
    view.unmount();
    expect(cmds(host)).toContain("stop_meeting_detection");
  });

  it("asks for nothing when notifications are granted, and reports a detector that cannot start", async () => {
    const report = vi.spyOn(reporting, "reportError");
    const host = hostWith({ granted: true, startFails: true });
    renderScreen(<ShellDesktop />, { host });
    await waitFor(() => expect(report).toHaveBeenCalledWith({ kind: "meetingDetection", message: "detector state poisoned" }, "meeting-detection"));
    await waitFor(() => expect(cmds(host)).toContain("plugin:notification|is_permission_granted"));
    expect(cmds(host)).not.toContain("plugin:notification|request_permission");
    report.mockRestore();
  });
});

describe("in-app shortcuts and the command palette", () => {
  // The palette's list measures itself; jsdom has no layout.
  beforeAll(() => {
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    Element.prototype.scrollIntoView ??= () => undefined;
  });
  afterAll(() => void vi.unstubAllGlobals());

  function open() {
    const host = hostWith();
    const sent: unknown[] = [];
    const view = renderScreen(<ShellDesktop />, { host });
    telemetry.attach((m) => sent.push(m) > 0);
    const palette = () => document.querySelector("[data-command-palette]");
    return { ...view, sent, palette };
  }
  const key = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? window, { key, ...init });

  it("Ctrl+K opens the palette with its field focused and tells analytics; Escape closes it and focus returns", async () => {
    const { sent, palette } = open();
    const before = document.createElement("button");
    document.body.append(before);
    before.focus();
    key("k", { ctrlKey: true });
    await waitFor(() => expect(palette()).not.toBeNull());
    expect(document.activeElement).toBe(screen.getByPlaceholderText("Search commands…"));
    expect(sent).toEqual([{ type: "telemetry:track", event: "Command palette opened", properties: { trigger: "shortcut" } }]);
    expect(screen.getByText("Navigation")).toBeTruthy();
    expect(screen.getByText("General")).toBeTruthy();
    expect(
      [...document.querySelectorAll("[cmdk-item]")].map((e) => e.textContent),
    ).toEqual(["Go to Home", "Go to Meetings", "Go to Tasks", "Go to Deals", "New meeting", "Open settings", "Toggle Quor chat"]);
    expect(document.querySelector("[cmdk-item][data-selected=true]")?.textContent).toBe("Go to Home");
    key("Escape");
    await waitFor(() => expect(palette()).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(before));
    before.remove();
  });

  it("filters as one types, moves with the arrows, runs the chosen command on Enter and closes", async () => {
    const { palette, getByTestId } = open();
    key("/", { ctrlKey: true });
    await waitFor(() => expect(palette()).not.toBeNull());
    const field = screen.getByPlaceholderText("Search commands…");
    fireEvent.change(field, { target: { value: "zzz" } });
    await waitFor(() => expect(screen.getByText("No commands found")).toBeTruthy());
    fireEvent.change(field, { target: { value: "go to" } });
    await waitFor(() => expect(document.querySelectorAll("[cmdk-item]").length).toBe(4));
    expect(document.querySelector("[cmdk-item][data-selected=true]")?.textContent).toBe("Go to Home");
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowUp" });
    expect(document.querySelector("[cmdk-item][data-selected=true]")?.textContent).toBe("Go to Meetings");
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/meetings"));
    await waitFor(() => expect(palette()).toBeNull());
  });

  it("runs the actions of their bindings once per press, and leaves other keys alone", async () => {
    const { store, getByTestId } = open();
    const ctrlN = new KeyboardEvent("keydown", { key: "n", ctrlKey: true, cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(ctrlN));
    expect(ctrlN.defaultPrevented).toBe(true);
    expect(store.getSnapshot().instantMeetingOpenRequestId).toBe(1);
    key("n", { ctrlKey: true, repeat: true });
    key("N", { ctrlKey: true, shiftKey: true });
    expect(store.getSnapshot().instantMeetingOpenRequestId).toBe(1);
    const plain = new KeyboardEvent("keydown", { key: "t", cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(plain));
    expect(plain.defaultPrevented).toBe(false);
    key("t", { ctrlKey: true, altKey: true });
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/tasks"));
    key(",", { ctrlKey: true });
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/settings"));
    expect(store.getSnapshot().activePanel).toBe("settings");
    key(",", { ctrlKey: true });
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/"));
    expect(store.getSnapshot().activePanel).toBe(null);
    key("j", { ctrlKey: true });
    expect(store.getSnapshot().chatOpen).toBe(true);
    key("s", { ctrlKey: true, altKey: true });
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/settings"));
    expect(store.getSnapshot().settingsNavTab).toBe("shortcuts");
  });
});

describe("from the root gate on", () => {
  function Probe() {
    const { pathname } = useLocation();
    return <p data-testid="path">{pathname}</p>;
  }
  function mount(host = hostWith()) {
    const view = renderScreen(
      <>
        <DesktopIntegration />
        <Probe />
      </>,
      { host },
    );
    return { ...view, host };
  }
  const trayBuilt = (host: ReturnType<typeof createMockShellHost>) => waitFor(() => expect(host.trays().get(TRAY_ID)).toBeDefined());

  it("builds the tray's four items in order, and their choices do what they say", async () => {
    const { host, store, getByTestId, unmount } = mount();
    await trayBuilt(host);
    expect(host.trays().get(TRAY_ID)).toEqual({
      tooltip: "Corvane",
      items: [
        { id: "open-corvane", text: "Open Corvane" },
        { id: "tray-start-recording", text: "Start Recording" },
        { id: "tray-open-settings", text: "Settings" },
        { id: "quit-corvane", text: "Quit Corvane" },
      ],
    });
    host.chooseMenuItem("open-corvane");
    await waitFor(() => expect(cmds(host).filter((c) => /window\|(show|unminimize|set_focus)/.test(c))).toEqual([
      "plugin:window|show",
      "plugin:window|unminimize",
      "plugin:window|set_focus",
    ]));
    host.chooseMenuItem("tray-start-recording");
    await waitFor(() => expect(store.getSnapshot().instantMeetingOpen).toBe(true));
    host.chooseMenuItem("tray-open-settings");
    await waitFor(() => expect(getByTestId("path").textContent).toBe("/settings"));
    expect(store.getSnapshot().activePanel).toBe("settings");
    host.chooseMenuItem("quit-corvane");
    await waitFor(() => expect(host.calls.find((c) => c.cmd === "plugin:process|exit")?.args).toEqual({ code: 0 }));
    unmount();
    await waitFor(() => expect(host.trays().size).toBe(0));
  });

  it("replaces the icon and items a crashed page left", async () => {
    const host = hostWith();
    const raw = host.window("main");
    const rid = ((await raw.invoke("plugin:menu|new", { kind: "MenuItem", options: { id: "open-corvane", text: "old" } })) as { rid: number }).rid;
    const menu = ((await raw.invoke("plugin:menu|new", { kind: "Menu", options: { id: "corvane-tray-menu", items: [rid] } })) as { rid: number }).rid;
    await raw.invoke("plugin:tray|new", { id: TRAY_ID, menu });
    mount(host);
    await waitFor(() => expect(host.trays().get(TRAY_ID)?.items.length).toBe(4));
    expect(host.trays().get(TRAY_ID)?.items[0]).toEqual({ id: "open-corvane", text: "Open Corvane" });
  });

  it.each([
    ["a tray is shown", true, false, { hidden: true, exited: false, closed: false }],
    ["no tray is shown", false, false, { hidden: false, exited: true, closed: false }],
    ["the program restarts", true, true, { hidden: false, exited: false, closed: true }],
  ])("a close request when %s", async (_when, trayHost, restarting, want) => {
    const host = hostWith();
    host.trayHost = trayHost;
    mount(host);
    await waitFor(() => expect(cmds(host)).toContain("plugin:window|take_close_requests"));
    if (restarting) await restart();
    expect(host.requestClose("main")).toBe("asked");
    await waitFor(() => {
      const outcome = { hidden: cmds(host).includes("plugin:window|hide"), exited: cmds(host).includes("plugin:process|exit"), closed: host.isClosed("main") };
      expect(outcome).toEqual(want);
    });
  });

  it("registers the two system-wide shortcuts and emits their events on a press", async () => {
    const { host } = mount();
    await waitFor(() => expect([...host.registeredShortcuts].sort()).toEqual(["Shift+Control+N", "Shift+Control+R"]));
    const seen: string[] = [];
    await host.window("hud").listen("global-shortcut-record", () => seen.push("record"));
    host.pressShortcut("Shift+Control+R");
    await waitFor(() => expect(seen).toEqual(["record"]));
  });

  it("checks for an update once at start and offers what it finds, whose button installs it", async () => {
    const host = hostWith();
    host.handle("plugin:updater|check", () => ({ version: "0.3.0", currentVersion: "0.2.0", body: null }));
    host.handle("plugin:updater|download_and_install", () => null);
    renderScreen(
      <>
        <DesktopIntegration />
        <Toaster />
      </>,
      { host },
    );
    expect(await screen.findByText("Version 0.3.0 is available.")).toBeTruthy();
    expect(cmds(host).filter((c) => c === "plugin:updater|check")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Install & Restart" }));
    await waitFor(() => expect(cmds(host)).toContain("plugin:updater|download_and_install"));
    expect(cmds(host).filter((c) => c === "plugin:updater|check")).toHaveLength(1);
  });
});
