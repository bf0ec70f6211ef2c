// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLocation } from "react-router";
import type { ReactNode } from "react";
import { createMockShellHost, createShell, setShell, type MockShellHost } from "../shell";
import { createI18n, chooseLanguage } from "../i18n";
import { initializeLanguage, switchLanguage } from "../stores/language";
import { createPreferencesStore } from "../stores/preferencesStore";
import { frameStore as appStore } from "../stores/frameStore";
import { createUnconnectedDaemonLink, DAEMON_TIMEOUT_MS } from "../test/fakeLink";
import { renderScreen, type RenderScreenOptions } from "../test/renderScreen";
import { ErrorBoundary, errorCopyText } from "../components/ErrorBoundary";
import * as reporting from "../lib/reporting";
import { roleOf } from "./role";
import { resolveTheme, ThemeProvider, useTheme } from "../components/theme";
import { RootGate, gateState } from "./RootGate";
import { AppRoutes } from "./routes";
import { AppShell } from "./AppShell";
import { WindowRoot } from "./WindowRoot";
import { safeExternalUrl, openExternal } from "../lib/links";

let host: MockShellHost;
beforeEach(() => {
  host = createMockShellHost();
  host.handle("get_daemon_repair_status", () => 0);
  setShell(createShell(host.window("main")));
  appStore.reset();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// The frame's parts on the screen harness, with this file's shell host and no daemon link of the
// harness's own (the gate brings its own).
const show = (ui: ReactNode, path = "/", app?: RenderScreenOptions["app"]) => renderScreen(ui, { path, app, host, daemon: false });

describe("the window role", () => {
  it.each([
    ["hud", "", "hud"],
    ["notification", "?window=hud", "notification"],
    ["bogus", "", null],
    ["", "?window=pill", "pill"],
    ["", "?window=bogus", "main"],
    ["", "", "main"],
  ])("label %j with %j is %s", (label, search, role) => expect(roleOf(label, search)).toBe(role));

  it("renders nothing for a label that is no role", () => {
    const { container } = render(<WindowRoot role={null} />);
    expect(container.innerHTML).toBe("");
  });
});

describe("the language", () => {
  it.each([
    [undefined, "de-AT", "de"],
    [undefined, "en-GB", "en-US"],
    [undefined, "pt-BR", "pt-BR"],
    [undefined, "pt-PT", "en-US"],
    [undefined, "en-US", "en-US"],
    ["en", "fr-CA", "fr"],
    ["hi", "de-DE", "hi"],
    [undefined, null, "en-US"],
    [undefined, "xx-YY", "en-US"],
  ])("stored %j with the system locale %j starts in %s", (stored, locale, want) => {
    expect(chooseLanguage(stored, locale)).toBe(want);
  });

  it("falls back to en-US when the preferences cannot be read, and stores a switch with the regional language", async () => {
    const failing = createPreferencesStore(() => Promise.reject(new Error("no store")));
    const i18n = createI18n();
    await expect(initializeLanguage(i18n, failing, async () => "de-AT")).resolves.toBe("de");
    const broken = { ...failing, initialize: () => Promise.reject(new Error("boom")) };
    await expect(initializeLanguage(i18n, broken, async () => "de-AT")).resolves.toBe("en-US");

    await switchLanguage(i18n, failing, "es");
    expect(i18n.t("errorBoundary.title")).toBe("Algo salió mal");
    expect(failing.get("language")).toBe("es");
    expect(failing.get("regional")).toMatchObject({ language: "es", locale: "es" });
  });

  it("has every text of the frame in all six languages", async () => {
    const { languageTexts, LANGUAGES } = await import("../i18n");
    const keys = (o: object, prefix = ""): string[] =>
      Object.entries(o).flatMap(([k, v]) => (typeof v === "object" ? keys(v, `${prefix}${k}.`) : [`${prefix}${k}`]));
    const reference = keys(await languageTexts("en-US")).sort();
    expect(LANGUAGES).toHaveLength(6);
    for (const { code } of LANGUAGES) {
      const translation = await languageTexts(code);
      expect(keys(translation).sort(), code).toEqual(reference);
      for (const k of reference) {
        const text = k.split(".").reduce<unknown>((o, p) => (o as Record<string, unknown>)[p], translation);
        expect(typeof text === "string" && text.length > 0, `${code} ${k}`).toBe(true);
      }
    }
  });
});

describe("the theme", () => {
  function Switch() {
    const { setTheme } = useTheme();
    return <button onClick={() => setTheme("system")}>system</button>;
  }

  it.each([
    ["light", false, "light"],
    ["dark", false, "dark"],
    ["system", true, "dark"],
    ["system", false, "light"],
  ] as const)("%s with a dark system %s applies %s", (theme, dark, want) => expect(resolveTheme(theme, dark)).toBe(want));

  it("defaults to dark, stores a change and follows the system live", () => {
    let listener: ((e: { matches: boolean }) => void) | undefined;
    vi.stubGlobal("matchMedia", () => ({
      matches: false,
      addEventListener: (_: string, l: typeof listener) => (listener = l),
      removeEventListener: () => {},
    }));
    render(
      <ThemeProvider>
        <Switch />
      </ThemeProvider>,
    );
    expect(document.documentElement.className).toBe("dark");
    fireEvent.click(screen.getByText("system"));
    expect(localStorage.getItem("corvane-ui-theme")).toBe("system");
    expect(document.documentElement.className).toBe("light");
    act(() => listener!({ matches: true }));
    expect(document.documentElement.className).toBe("dark");
    vi.unstubAllGlobals();
  });
});

describe("the root gate", () => {
  it.each([
    [{ authResolved: false, loggedIn: false, authToken: null }, false, "starting"],
    [{ authResolved: false, loggedIn: true, authToken: "t" }, true, "daemon-error"],
    [{ authResolved: true, loggedIn: false, authToken: "t" }, true, "signed-out"],
    [{ authResolved: true, loggedIn: true, authToken: null }, false, "signed-out"],
    [{ authResolved: true, loggedIn: true, authToken: "t" }, true, "bootstrapping"],
  ])("%j with the daemon timed out %s is %s", (s, out, want) => expect(gateState(s, out)).toBe(want));

  it("moves from the splash to the daemon error after 20 s, back on Retry, and to sign-in when a state arrives", async () => {
    vi.useFakeTimers();
    const link = createUnconnectedDaemonLink(appStore);
    link.start();
    show(<RootGate link={link} />);
    expect(screen.getByText("Starting Assistant...")).toBeTruthy();
    act(() => void vi.advanceTimersByTime(DAEMON_TIMEOUT_MS - 1));
    expect(screen.queryByText("Could not connect to Corvane daemon")).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.getByText("Could not connect to Corvane daemon")).toBeTruthy();
    expect(screen.getByText("The background service did not start in time. Check ~/.corvane/daemon.log for details.")).toBeTruthy();
    expect(screen.queryByText("Repair Installation")).toBeNull();
    fireEvent.click(screen.getByText("Retry"));
    expect(screen.getByText("Starting Assistant...")).toBeTruthy();
    act(() => appStore.setState({ authResolved: true, connected: false }));
    expect(document.querySelector('[data-gate="sign-in"]')!.getAttribute("data-mode")).toBe("offline");
    act(() => void vi.advanceTimersByTime(DAEMON_TIMEOUT_MS * 2));
    expect(document.querySelector('[data-gate="sign-in"]')).toBeTruthy();
    link.stop();
  });

  it.each([
    [1, false],
    [2, true],
    ["nonsense", false],
  ])("a repair status of %j shows repair %s at once, and the native event always shows it", async (status, shown) => {
    host.handle("get_daemon_repair_status", () => status);
    vi.useFakeTimers();
    const link = createUnconnectedDaemonLink(appStore, 10);
    link.start();
    show(<RootGate link={link} />);
    await act(async () => void (await vi.advanceTimersByTimeAsync(20)));
    expect(screen.queryByText("Repair Installation") !== null).toBe(shown);
    await act(async () => {
      host.emitNative("daemon-repair-needed", null);
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.getByText("Repair Installation")).toBeTruthy();
    link.stop();
  });

  it.each([
    ["the native side's text", "This copy of the program does not run from an installation folder of its own", "This copy of the program does not run from an installation folder of its own"],
    ["the screen's own words when it gave none", { kind: "unknown" }, "The repair did not finish."],
  ])("a failed repair shows %s and offers the repair again", async (_what, refusal, shown) => {
    host.handle("get_daemon_repair_status", () => 2);
    host.handle("repair_installation", () => {
      throw refusal;
    });
    vi.useFakeTimers();
    const link = createUnconnectedDaemonLink(appStore, 10);
    link.start();
    show(<RootGate link={link} />);
    await act(async () => void (await vi.advanceTimersByTimeAsync(20)));
    await act(async () => void fireEvent.click(screen.getByText("Repair Installation")));
    expect(screen.getByText(shown)).toBeTruthy();
    expect((screen.getByText("Repair Installation").closest("button") as HTMLButtonElement).disabled).toBe(false);
    link.stop();
  });

  it("signs out locally even when the daemon refuses, reporting the refusal", async () => {
    const captured = vi.spyOn(reporting, "captureError");
    host.handle("request_daemon_logout", () => {
      throw { kind: "ipc", message: "daemon unreachable" };
    });
    vi.useFakeTimers();
    const link = createUnconnectedDaemonLink(appStore, 10);
    link.start();
    show(<RootGate link={link} />, "/", { user: { email: "a@b.c" }, loggedIn: true });
    await act(async () => void (await vi.advanceTimersByTimeAsync(20)));
    await act(async () => void fireEvent.click(screen.getByText("Log Out")));
    expect(captured).toHaveBeenCalledWith(
      { kind: "ipc", message: "daemon unreachable" },
      { source: "logout" },
      { message: "[DaemonConnectionError] request_daemon_logout failed" },
    );
    expect(appStore.getSnapshot().user).toBeNull();
    expect(appStore.getSnapshot().loggedIn).toBe(false);
    link.stop();
  });
});

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

describe("the route table", () => {
  it.each([
    ["/onboarding", "/onboarding/workspace"],
    ["/index.html", "/"],
    ["/nowhere/at/all", "/"],
    ["/deals/42", "/deals/42"],
    ["/chat", "/chat"],
  ])("%s lands on %s", async (from, to) => {
    show(
      <>
        <AppRoutes />
        <Where />
      </>,
      from,
    );
    await screen.findByTestId("path");
    expect(screen.getByTestId("path").textContent).toBe(to);
  });

  it("keeps a broken screen inside its own boundary and reports it once", async () => {
    const reported = vi.spyOn(reporting, "reportError");
    vi.spyOn(console, "error").mockImplementation(() => {});
    let broken = true;
    function Bomb(): ReactNode {
      if (broken) throw new Error("render exploded");
      return <p>recovered</p>;
    }
    show(
      <ErrorBoundary window="main">
        <nav>still here</nav>
        <ErrorBoundary>
          <Bomb />
        </ErrorBoundary>
      </ErrorBoundary>,
    );
    expect(screen.getByText("still here")).toBeTruthy();
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("render exploded")).toBeTruthy();
    expect(reported).toHaveBeenCalledTimes(1);
    expect(reported.mock.calls[0][1]).toBe("boundary");
    expect(reported.mock.calls[0][2]).toMatch(/^\[ErrorBoundary\] Render error: /);
    fireEvent.click(screen.getByText("Show details"));
    expect(screen.getByText("Hide details")).toBeTruthy();
    broken = false;
    fireEvent.click(screen.getByText("Try Again"));
    expect(screen.getByText("recovered")).toBeTruthy();
  });
});

describe("the error boundary's texts", () => {
  it("names the window in the report of a per-window boundary", () => {
    const reported = vi.spyOn(reporting, "reportError");
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Bomb(): ReactNode {
      throw new Error("hud broke");
    }
    show(<ErrorBoundary window="hud"><Bomb /></ErrorBoundary>);
    expect(reported.mock.calls[0][2]).toMatch(/^\[ErrorBoundary:hud\] Render error: /);
  });

  it("copies name, message, stack and component stack in that layout", () => {
    const e = new TypeError("x is undefined");
    e.stack = "at a\nat b";
    expect(errorCopyText(e, "in Bomb\nin App")).toBe(
      "TypeError: x is undefined\n\nStack:\nat a\nat b\n\nComponent Stack:\nin Bomb\nin App",
    );
  });
});

describe("the application shell", () => {
  it("follows the sidebar, keeps a detail page, and moves on when another panel is chosen", async () => {
    show(
      <>
        <AppShell />
        <Where />
      </>,
      "/",
    );
    const path = () => screen.getByTestId("path").textContent;
    const entries = [...document.querySelectorAll(".sidebar [data-panel]")].map((e) => e.getAttribute("data-panel"));
    expect(entries).toEqual(["home", "meetings", "scheduling", "accounts", "users", "tasks", "deals", "settings"]);

    fireEvent.click(document.querySelector('[data-panel="deals"]')!);
    await vi.waitFor(() => expect(path()).toBe("/deals"), { timeout: 10_000 });
    expect(appStore.getSnapshot().activePanel).toBe("deals");
    expect(document.querySelector('[data-panel="deals"]')!.getAttribute("aria-current")).toBe("page");
  });

  it.each([
    ["/deals/7", "deals", "/deals/7"],
    ["/accounts", null, "/"],
    ["/", "tasks", "/tasks"],
  ])("opened at %s with the panel %j it shows %s", async (start, panel, want) => {
    show(<><AppShell /><Where /></>, start, { activePanel: panel });
    await vi.waitFor(() => expect(screen.getByTestId("path").textContent).toBe(want), { timeout: 10_000 });
    await new Promise((r) => setTimeout(r, 0));
    expect(screen.getByTestId("path").textContent).toBe(want);
  });

  it("moves from a detail page to the list panel chosen in the sidebar", async () => {
    show(<><AppShell /><Where /></>, "/deals/7", { activePanel: "deals" });
    await vi.waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/deals/7"));
    fireEvent.click(document.querySelector('[data-panel="meetings"]')!);
    // The router shows the new path once the meetings screen's code has loaded.
    await vi.waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/meetings"), { timeout: 15_000 });
  });

  it("shows the recording marks and meetings while a recording runs", async () => {
    show(<><AppShell /><Where /></>, "/", { phase: "RECORDING" });
    await vi.waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/meetings"), { timeout: 15_000 });
    expect(screen.getByText("REC")).toBeTruthy();
    expect(screen.getByText("Recording")).toBeTruthy();
    expect(document.querySelector(".app-shell")!.getAttribute("data-view")).toBe("meetings");
  });
});

describe("links", () => {
  it.each([
    ["https://example.com/a?b=1", {}, "https://example.com/a?b=1"],
    ["http://example.com", {}, "http://example.com/"],
    ["mailto:a@b.c", {}, null],
    ["mailto:a@b.c", { mailAndPhone: true }, "mailto:a@b.c"],
    ["javascript:alert(1)", { mailAndPhone: true }, null],
    ["file:///etc/passwd", {}, null],
    ["corvane://join", {}, null],
    ["not a url", {}, null],
  ])("%s with %j opens %j", (raw, options, want) => expect(safeExternalUrl(raw, options)).toBe(want));

  it("hands only a safe link to the opener and records a refusal", async () => {
    const crumbs = vi.spyOn(reporting, "addBreadcrumb");
    host.handle("plugin:opener|open_url", () => null);
    expect(await openExternal("javascript:alert(1)")).toBe(false);
    expect(await openExternal("https://example.com/")).toBe(true);
    expect(host.calls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args)).toEqual([{ url: "https://example.com/" }]);
    expect(crumbs).toHaveBeenCalledWith("links", "refused to open a link", "warning", { scheme: "javascript:" });
  });
});
