// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Integration } from "../../../api/integrations";
import { renderScreen } from "../../../test/renderScreen";
import { settingsCloud } from "../settingsCloud";
import ConnectionsTab from "./ConnectionsTab";
import { rowState } from "./rowState";

const google = (extra: Partial<Integration>): Integration => ({ id: 1, type: "google", status: "active", labels: ["CALENDAR"], projectId: 5, ...extra });

describe("a connected-accounts row's state", () => {
  it.each([
    ["no integration at all", [], "5", "connect"],
    ["this project, numeric id", [google({ projectId: 5 })], "5", "connected"],
    ["this project, text id", [google({ projectId: "5" })], "5", "connected"],
    ["this project, status connected", [google({ status: "connected" })], "5", "connected"],
    ["another project", [google({ projectId: 9 })], "5", "external"],
    ["no active project", [google({})], null, "external"],
    ["inactive", [google({ status: "revoked" })], "5", "connect"],
    ["another label", [google({ labels: ["EMAIL"] })], "5", "connect"],
    ["another provider", [google({ type: "microsoft" })], "5", "connect"],
    ["one here among others elsewhere", [google({ id: 1, projectId: 9 }), google({ id: 2, projectId: 5 })], "5", "connected"],
  ])("%s: %s", (_what, list, project, kind) => expect(rowState(list as Integration[], "CALENDAR", project as string | null).kind).toBe(kind));
});

const cloudWith = (integrations: Integration[]) => settingsCloud({ "GET /v1/integrations": { body: { _embedded: { integrations } } } });

describe("the Connections tab", () => {
  it("connects a row through the daemon, clearing the daemon's errors first", async () => {
    const view = renderScreen(<ConnectionsTab />, { cloud: cloudWith([]), app: { connected: true, calendarError: "old", workAccountError: "older" } });
    const connect = await screen.findByRole("button", { name: "Connect Gmail" });
    fireEvent.click(connect);
    expect(view.daemon!.sent).toContainEqual({ type: "work-account:google-initiate" });
    expect(view.store.getSnapshot()).toMatchObject({ calendarError: null, workAccountError: null });
    fireEvent.click(screen.getByRole("button", { name: "Connect Google Calendar" }));
    expect(view.daemon!.sent).toContainEqual({ type: "calendar:google-initiate" });
    expect(screen.getAllByRole("button", { name: "Coming soon" }).every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
  }, 60_000);

  it("says so when the daemon cannot be told", async () => {
    renderScreen(<ConnectionsTab />, { cloud: cloudWith([]), daemon: false });
    fireEvent.click(await screen.findByRole("button", { name: "Connect Google Calendar" }));
    expect(screen.getByRole("alert").textContent).toBe("Not connected to daemon. Please wait a moment and try again.");
  }, 60_000);

  it("disconnects this project's calendar, holding every button until the list is read again", async () => {
    let list = [google({ id: 77 })];
    const view = renderScreen(<ConnectionsTab />, {
      cloud: settingsCloud({ "GET /v1/integrations": () => ({ body: { _embedded: { integrations: list } } }) }),
      app: { connected: true },
    });
    const disconnect = await screen.findByRole("button", { name: "Disconnect Google Calendar" });
    expect(screen.getByText("Connected")).toBeTruthy();
    fireEvent.click(disconnect);
    expect(view.daemon!.sent).toContainEqual({ type: "integrations:disconnect", integrationId: "77", label: "CALENDAR" });
    expect((screen.getByRole("button", { name: "Connect Gmail" }) as HTMLButtonElement).disabled).toBe(true);
    list = [];
    act(() => view.daemon!.receive({ type: "integrations:disconnected", integrationId: "77" }));
    const connect = await screen.findByRole("button", { name: "Connect Google Calendar" });
    await waitFor(() => expect((connect as HTMLButtonElement).disabled).toBe(false));
  }, 60_000);

  it("shows a calendar connected elsewhere as in another workspace, not to be disconnected here", async () => {
    renderScreen(<ConnectionsTab />, { cloud: cloudWith([google({ projectId: 42 })]) });
    expect(await screen.findByText("In another workspace")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Disconnect Google Calendar" }) as HTMLButtonElement).disabled).toBe(true);
  }, 60_000);

  it("shows the daemon's newest error in place of its own, and lets go of the mark on a failed disconnect", async () => {
    const view = renderScreen(<ConnectionsTab />, { cloud: cloudWith([google({})]), app: { connected: true } });
    fireEvent.click(await screen.findByRole("button", { name: "Disconnect Google Calendar" }));
    expect((screen.getByRole("button", { name: "Disconnect Google Calendar" }) as HTMLButtonElement).disabled).toBe(true);
    act(() => view.daemon!.receive({ type: "integrations:disconnect-error", error: "Disconnect failed" }));
    expect(screen.getByRole("alert").textContent).toBe("Disconnect failed");
    expect((screen.getByRole("button", { name: "Disconnect Google Calendar" }) as HTMLButtonElement).disabled).toBe(false);
    act(() => view.store.update("onboarding", { workAccountError: "Consent was cancelled" }));
    expect(screen.getByRole("alert").textContent).toBe("Consent was cancelled");
  }, 60_000);

  it("opens without an error an earlier connect left in the store, and shows one set afterwards", async () => {
    const view = renderScreen(<ConnectionsTab />, { cloud: cloudWith([]), app: { connected: true, calendarError: "Old calendar failure", workAccountError: "Old mail failure" } });
    await screen.findByRole("button", { name: "Connect Gmail" });
    expect(screen.queryByRole("alert")).toBeNull();
    act(() => view.store.update("onboarding", { calendarError: "Consent was cancelled" }));
    expect(screen.getByRole("alert").textContent).toBe("Consent was cancelled");
  }, 60_000);
});
