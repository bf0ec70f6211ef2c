// @vitest-environment jsdom
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { keys } from "../../../api/keys";
import { renderScreen } from "../../../test/renderScreen";
import { settingsCloud } from "../settingsCloud";
import NotificationsTab from "./NotificationsTab";
import { autoDetectOn, reminderChoice, scheduledOn } from "./mirror";

describe("the mirror as the Notifications tab shows it", () => {
  it.each([
    [7, "10"],
    ["15", "15"],
    [15, "15"],
    [0, "0"],
    [" 30 ", "30"],
    [undefined, "10"],
    [null, "10"],
    [true, "10"],
  ])("a reminder of %j shows as %s", (value, shown) => expect(reminderChoice(value)).toBe(shown));

  it.each([
    [undefined, true, false],
    [true, true, true],
    [false, false, false],
    ["false", true, false],
  ])("%j: scheduled %s, auto-detect %s", (value, scheduled, auto) => {
    expect(scheduledOn(value)).toBe(scheduled);
    expect(autoDetectOn(value)).toBe(auto);
  });
});

const checked = (name: RegExp) => screen.getByRole("switch", { name }).getAttribute("aria-checked");

describe("the Notifications tab", () => {
  it("sends each control's key and value and hides the lead time while scheduled meetings are off", async () => {
    const view = renderScreen(<NotificationsTab />, { cloud: settingsCloud(), app: { connected: true } });
    const scheduled = await screen.findByRole("switch", { name: /Scheduled meetings/ });
    await waitFor(() => expect(scheduled.hasAttribute("disabled")).toBe(false));
    fireEvent.click(screen.getByRole("switch", { name: /Auto-detected meetings/ }));
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "auto_detect_meetings", value: true });
    fireEvent.click(screen.getByRole("combobox", { name: "Notify me" }));
    fireEvent.click(await screen.findByRole("option", { name: "30 minutes before" }));
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "meeting_reminder_minutes", value: "30" });
    expect(view.store.getSnapshot().settings.meeting_reminder_minutes).toBe("30");
    fireEvent.click(scheduled);
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "scheduled_meetings", value: false });
    expect(screen.queryByRole("combobox", { name: "Notify me" })).toBeNull();
  }, 60_000);

  it.each([
    ["scheduled meetings", () => fireEvent.click(screen.getByRole("switch", { name: /Scheduled meetings/ })), (s: Record<string, unknown>) => s.scheduled_meetings, true],
    ["auto-detection", () => fireEvent.click(screen.getByRole("switch", { name: /Auto-detected meetings/ })), (s: Record<string, unknown>) => s.auto_detect_meetings, true],
    [
      "the lead time",
      async () => {
        fireEvent.click(screen.getByRole("combobox", { name: "Notify me" }));
        fireEvent.click(await screen.findByRole("option", { name: "2 minutes before" }));
      },
      (s: Record<string, unknown>) => s.meeting_reminder_minutes,
      7,
    ],
  ])("puts %s back and says why when the daemon cannot be told", async (_what, act, read, before) => {
    const view = renderScreen(<NotificationsTab />, {
      cloud: settingsCloud(),
      daemon: false,
      app: { settings: { auto_record: false, meeting_detection: true, screen_ocr: true, reminder_5min: true, detection_alerts: true, scheduled_meetings: true, auto_detect_meetings: true, meeting_reminder_minutes: 7 } },
    });
    await waitFor(() => expect(screen.getByRole("switch", { name: /Scheduled meetings/ }).hasAttribute("disabled")).toBe(false));
    expect(screen.getByRole("combobox", { name: "Notify me" }).textContent).toBe("10 minutes before");
    await act();
    expect(await screen.findByText("Not connected to daemon. Please wait a moment and try again.")).toBeTruthy();
    expect(read(view.store.getSnapshot().settings as unknown as Record<string, unknown>)).toBe(before);
    expect([checked(/Scheduled meetings/), checked(/Auto-detected meetings/)]).toEqual(["true", "true"]);
  }, 60_000);

  it("is disabled without the project edit right, and shows the blocked banner", async () => {
    vi.stubGlobal("Notification", { permission: "denied" });
    const view = renderScreen(<NotificationsTab />, { cloud: settingsCloud({}, { role: "preset:project:member" }) });
    expect(await screen.findByText("Notifications are blocked at the OS level. Enable them in System Settings.")).toBeTruthy();
    await waitFor(() => expect(view.queries.getQueryData(keys.permissions())).toBeDefined());
    await waitFor(() => expect(view.queries.getQueryData(keys.me())).toBeDefined());
    expect(screen.getByRole("switch", { name: /Scheduled meetings/ }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByRole("switch", { name: /Auto-detected meetings/ }).hasAttribute("disabled")).toBe(true);
  }, 60_000);
});
