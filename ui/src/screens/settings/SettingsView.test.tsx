// @vitest-environment jsdom
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { recordTelemetry } from "../../test/crmCloud";
import { renderScreen } from "../../test/renderScreen";
import SettingsView from "./SettingsView";
import { settingsCloud } from "./settingsCloud";

describe("the settings view", () => {
  it("lists the groups in order, follows a chosen tab and records each change", async () => {
    const sent = recordTelemetry();
    const view = renderScreen(<SettingsView />, { cloud: settingsCloud(), path: "/settings" });
    const nav = await screen.findByRole("navigation", { name: "Settings sections" });
    expect([...nav.querySelectorAll("h2")].map((h) => h.textContent)).toEqual(["Profile", "Organization", "Project"]);
    expect([...nav.querySelectorAll("button")].map((b) => b.dataset.tab)).toEqual([
      "profile:profile",
      "profile:connections",
      "profile:audio",
      "profile:security",
      "profile:shortcuts",
      "profile:regional",
      "profile:about",
      "organization:general",
      "organization:members",
      "project:general",
      "project:meetings",
      "project:stages",
      "project:tasks",
      "project:scheduling",
      "project:knowledge-base",
      "project:notifications",
    ]);
    expect(nav.querySelector('[aria-current="page"]')?.getAttribute("data-tab")).toBe("profile:profile");

    fireEvent.click(nav.querySelector('[data-tab="project:tasks"]')!);
    expect(view.store.getSnapshot()).toMatchObject({ settingsNavContext: "project", settingsNavTab: "tasks" });
    expect(nav.querySelector('[aria-current="page"]')?.getAttribute("data-tab")).toBe("project:tasks");
    await screen.findByRole("switch", { name: /Auto-create tasks/ });

    // A change made from elsewhere (the key binding) counts too.
    view.store.setSettingsNavTab("profile", "shortcuts");
    await waitFor(() =>
      expect(sent.filter((e) => e.event === "View changed").map((e) => e.properties)).toEqual([
        { screen: "settings", view: "project:tasks", path: "settings#project:tasks" },
        { screen: "settings", view: "profile:shortcuts", path: "settings#profile:shortcuts" },
      ]),
    );
  }, 60_000);

  it("puts its tabs into the sidebar's slot when the shell has one", async () => {
    const slot = document.createElement("div");
    slot.dataset.slot = "settings-tabs";
    document.body.append(slot);
    try {
      renderScreen(<SettingsView />, { cloud: settingsCloud() });
      const nav = await screen.findByRole("navigation", { name: "Settings sections" });
      expect(slot.contains(nav)).toBe(true);
      expect(document.querySelector(".settings-view")!.contains(nav)).toBe(false);
    } finally {
      slot.remove();
    }
  }, 60_000);

  it("leaves the tab before in place, with no spinner between, while the next one's code comes", async () => {
    renderScreen(<SettingsView />, { cloud: settingsCloud(), app: { settingsNavContext: "profile", settingsNavTab: "shortcuts" } });
    const nav = await screen.findByRole("navigation", { name: "Settings sections" });
    const body = document.querySelector(".settings-body")!;
    await waitFor(() => expect(body.childElementCount > 0 && !body.querySelector('[role="status"]')).toBe(true));
    const before = body.firstElementChild!;
    let spinnerSeen = false;
    const watch = new MutationObserver(() => (spinnerSeen ||= body.querySelector(':scope > [role="status"]') !== null));
    watch.observe(body, { childList: true, subtree: true });
    try {
      fireEvent.click(nav.querySelector('[data-tab="profile:about"]')!);
      expect(nav.querySelector('[aria-current="page"]')?.getAttribute("data-tab")).toBe("profile:about");
      expect(before.isConnected).toBe(true);
      expect(body.getAttribute("aria-busy")).toBe("true");
      await waitFor(() => expect(before.isConnected || body.hasAttribute("aria-busy")).toBe(false));
      expect(body.childElementCount).toBeGreaterThan(0);
      expect(spinnerSeen).toBe(false);
    } finally {
      watch.disconnect();
    }
  }, 60_000);

  it("shows nothing for an organization tab it does not know", async () => {
    renderScreen(<SettingsView />, { cloud: settingsCloud(), app: { settingsNavContext: "organization", settingsNavTab: "billing" } });
    const section = await screen.findByRole("navigation", { name: "Settings sections" });
    expect(section.querySelector('[aria-current="page"]')).toBeNull();
    expect(document.querySelector(".settings-body")!.childElementCount).toBe(0);
  }, 60_000);

  it("signs out locally when the daemon cannot be told", async () => {
    const view = renderScreen(<SettingsView />, { cloud: settingsCloud(), daemon: false, app: { loggedIn: true, authResolved: true } });
    view.host.handle("request_daemon_logout", () => null);
    fireEvent.click(await screen.findByRole("button", { name: "Log Out" }));
    await waitFor(() => expect(view.host.calls.some((c) => c.cmd === "request_daemon_logout")).toBe(true));
    await waitFor(() => expect(view.store.getSnapshot().loggedIn).toBe(false));
  }, 60_000);

  it("logs out through the daemon", async () => {
    const view = renderScreen(<SettingsView />, { cloud: settingsCloud(), app: { connected: true } });
    fireEvent.click(await screen.findByRole("button", { name: "Log Out" }));
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "auth:logout" }));
  }, 60_000);
});
