// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keys } from "../../api/keys";
import { configureFormatters } from "../../lib/format";
import { renderScreen, type CloudRoutes } from "../../test/renderScreen";
import DesktopSchedulingScreen from "./DesktopSchedulingScreen";
import { ScheduleDialog } from "./ScheduleDialog";
import { SchedulingTab } from "./SchedulingTab";
import { TimePicker } from "./TimePicker";
import type { TimeFormat } from "./time";
import { isoDay } from "./scheduleDialog";

const ORG = "acme";
const BASE = `/v1/${ORG}/projects/main`;
const me = { personId: "p1", name: "Ada", config: { lastOrg: { name: ORG, id: 1, timezoneId: "UTC" }, lastProject: { name: "main", id: 7 } } };
const owner = { projectPermissions: [{ orgName: ORG, projectName: "main", roleId: "preset:project:owner" }] };
const calendar = { _embedded: { integrations: [{ type: "google", status: "connected", labels: ["CALENDAR"], projectId: 7 }] } };
const base = (more: CloudRoutes = {}, integrations: unknown = calendar): CloudRoutes => ({
  "GET /v1/me": { body: me },
  "GET /v1/myself": { body: owner },
  "GET /v1/integrations": { body: integrations },
  ...more,
});

beforeEach(() => {
  // jsdom lays nothing out: the booking types' list gets the height a window would give it.
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 640 : 0;
  });
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
});
afterEach(() => vi.restoreAllMocks());

describe("the scheduling screen", () => {
  it("keeps only the booking types in view in the page for 10,000 of them", async () => {
    const types = Array.from({ length: 10_000 }, (_, i) => ({ id: String(i + 1), title: `Type ${i + 1}`, slug: "ada", typeName: `type-${i + 1}`, duration: "25 m", meetingType: "ALL", isVisible: true }));
    renderScreen(<DesktopSchedulingScreen />, { path: "/scheduling", cloud: base({ [`GET ${BASE}/meeting-types`]: { body: { _embedded: { meetingTypes: types } } } }) });
    await screen.findByText("Type 1");
    const list = screen.getByRole("list", { name: "Booking Types" });
    expect(within(list).getAllByRole("listitem").length).toBeLessThanOrEqual(10);
    expect(within(list).getAllByRole("listitem")[0].getAttribute("aria-setsize")).toBe("10000");
  }, 60_000);

  it("shows only the calendar alert when no calendar of this project is connected", async () => {
    const other = { _embedded: { integrations: [{ type: "google", status: "active", labels: ["CALENDAR"], projectId: 99 }] } };
    renderScreen(<DesktopSchedulingScreen />, { path: "/scheduling", cloud: base({}, other) });
    await screen.findByText("Connect your calendar to enable booking links.");
    expect(screen.getByRole("button", { name: "Connect" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "New Booker" })).toBeNull();
  });

  it("opens Settings on the profile group's Connections tab from Connect", async () => {
    const view = renderScreen(
      <Routes>
        <Route path="/scheduling" element={<DesktopSchedulingScreen />} />
        <Route path="/settings" element={<p>settings shown</p>} />
      </Routes>,
      { path: "/scheduling", cloud: base({}, { _embedded: { integrations: [] } }) },
    );
    await userEvent.setup().click(await screen.findByRole("button", { name: "Connect" }));
    await screen.findByText("settings shown");
    expect(view.store.getSnapshot()).toMatchObject({ activePanel: "settings", settingsNavContext: "profile", settingsNavTab: "connections" });
  });

  it("creates, edits, copies and deletes booking types", async () => {
    const types = [{ id: "1", title: "Discovery Call", slug: "ada", typeName: "discovery-call", duration: "25 m", meetingType: "ALL", teamId: "7", isVisible: true }];
    const view = renderScreen(<DesktopSchedulingScreen />, {
      path: "/scheduling",
      cloud: base({
        [`GET ${BASE}/meeting-types`]: () => ({ body: { _embedded: { meetingTypes: types } } }),
        [`GET ${BASE}/meeting-types/1`]: () => ({ body: types[0] }),
        [`GET ${BASE}/teams`]: { body: [{ id: 7, title: "Sales" }] },
        [`POST ${BASE}/meeting-types`]: (r) => {
          types.push({ ...(r.body as typeof types[0]), id: "2" });
          return { status: 201, body: { id: "2" } };
        },
        [`PUT ${BASE}/meeting-types/1`]: (r) => {
          Object.assign(types[0]!, r.body);
          return { body: types[0] };
        },
        [`DELETE ${BASE}/meeting-types/1`]: () => {
          types.splice(0, 1);
          return { status: 204 };
        },
      }),
    });
    await screen.findByText("Discovery Call");
    const user = userEvent.setup();

    await user.click(screen.getByRole("button", { name: "New Booker" }));
    const create = await screen.findByRole("dialog", { name: "Create Booking Type" });
    await user.type(within(create).getByLabelText(/Name/), "  Intro   Call ");
    await user.type(within(create).getByLabelText("Code words"), "demo, ,pricing");
    await user.click(within(create).getByRole("button", { name: "Create" }));
    await screen.findByRole("button", { name: /^Intro\s+Call$/ });
    expect(view.requests.find((r) => r.method === "POST")?.body).toMatchObject({
      title: "Intro   Call", slug: "intro-call", typeName: "intro-call", duration: "30 m", meetingType: "INDIVIDUAL", quorCodewords: { triggerWords: ["demo", "pricing"], confirm: true },
    });

    await user.click(screen.getByRole("button", { name: "Edit Discovery Call" }));
    const edit = await screen.findByRole("dialog", { name: "Edit Booking Type" });
    // A stored 25 minutes is no choice: the form shows 30; the team booking reads as collective.
    await waitFor(() => expect((within(edit).getByLabelText(/Name/) as HTMLInputElement).value).toBe("Discovery Call"));
    expect(within(edit).getByText("All team members join every meeting")).toBeTruthy();
    await user.click(within(edit).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(view.requests.find((r) => r.method === "PUT")?.body).toMatchObject({ duration: "30 m", meetingType: "ALL", teamId: 7 }));

    await user.click(screen.getByRole("button", { name: "Copy link to Discovery Call" }));
    // user-event's own clipboard stands in for the system's.
    await waitFor(async () => expect(await navigator.clipboard.readText()).toBe("https://book.corvane.com/ada/discovery-call"));

    await user.click(screen.getByRole("button", { name: "Delete Discovery Call" }));
    await waitFor(() => expect(screen.queryByText("Discovery Call")).toBeNull());
    expect(view.requests.filter((r) => r.method === "DELETE").length).toBe(1);
  });
});

describe("the schedule dialog", () => {
  it("asks for free slots while open, offers the free times of a picked day and books one", async () => {
    const today = new Date();
    const day = isoDay(new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1));
    const full = isoDay(new Date(today.getFullYear(), today.getMonth(), today.getDate() + 2));
    function Host() {
      const [open, setOpen] = useState(true);
      return <ScheduleDialog open={open} onOpenChange={setOpen} timezone="UTC" />;
    }
    const view = renderScreen(<Host />, {
      path: "/meetings",
      cloud: base({
        [`POST ${BASE}/availability`]: {
          body: { slots: { [day]: [{ time: "9:00", period: "AM", available: false }, { time: "10:30", period: "AM", available: true }], [full]: [{ time: "9:00", period: "AM", available: false }] } },
        },
        [`POST ${BASE}/booking`]: { body: { meetingId: "b1" } },
      }),
    });
    const dialog = await screen.findByRole("dialog", { name: "Schedule Meeting" });
    await waitFor(() => expect(view.requests.find((r) => r.path.endsWith("/availability"))?.body).toEqual({ timezone: "UTC", meetingType: { title: "Meeting", duration: "30 m", location: "GOOGLE_MEET" } }));
    const user = userEvent.setup();
    await user.type(within(dialog).getByLabelText(/Title/), "Pipeline review");
    await user.click(within(dialog).getByTestId("schedule-date"));
    const picker = await screen.findByRole("dialog", { name: "Pick a date" });
    if (!picker.querySelector(`[data-day="${day}"]`)) await user.click(within(picker).getByRole("button", { name: "Next month" }));
    expect((picker.querySelector(`[data-day="${full}"]`) as HTMLButtonElement | null)?.disabled ?? true).toBe(true);
    await user.click(picker.querySelector(`[data-day="${day}"]`) as HTMLButtonElement);
    await user.click(within(dialog).getByRole("combobox", { name: /Time/ }));
    await user.click(await screen.findByRole("option", { name: "10:30 AM" }));
    await user.type(within(dialog).getByLabelText("Participants"), "a@x.io; b@x.io");
    await user.click(within(dialog).getByRole("button", { name: "Book meeting" }));
    await waitFor(() =>
      expect(view.requests.find((r) => r.path.endsWith("/booking"))?.body).toEqual({
        timezone: "UTC", day, meetingType: { title: "Pipeline review", duration: "30 m", location: "GOOGLE_MEET" }, slot: { time: "10:30", period: "AM" }, emails: ["a@x.io", "b@x.io"], guests: [], externalGuests: [],
      }),
    );
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Schedule Meeting" })).toBeNull());
  });
});

describe("the scheduling tab", () => {
  it("saves each change from the latest form, and a refused save puts the record back", async () => {
    let fail = true;
    const stored = { schedulerSettings: { useProjectDefaults: true, minimumNotice: "2 days" } };
    const view = renderScreen(<SchedulingTab />, {
      path: "/settings",
      cloud: base({
        "GET /v1/me/settings": { body: stored },
        [`GET ${BASE}/schedule`]: { body: { schedule: { weeklyHours: { MONDAY: [{ startTime: "09:00", endTime: "17:00" }] } }, beforeEvent: "10 m" } },
        "PUT /v1/me/settings": () => {
          if (fail) {
            fail = false;
            return { status: 500, body: { errors: [{ message: "down" }] } };
          }
          return { body: {} };
        },
      }),
    });
    await screen.findByText("WEEKLY HOURS");
    expect((screen.getByLabelText("Minimum notice") as HTMLInputElement).value).toBe("2");
    const user = userEvent.setup();
    await user.click(screen.getByRole("switch", { name: "Tuesday" }));
    await user.clear(screen.getByLabelText("Max meetings per day"));
    await user.type(screen.getByLabelText("Max meetings per day"), "4");
    const puts = () => view.requests.filter((r) => r.method === "PUT").map((r) => r.body as { schedulerSettings: Record<string, unknown> });
    await waitFor(() => expect(puts().length).toBeGreaterThanOrEqual(2));
    await waitFor(() => expect(view.queries.isMutating()).toBe(0));
    const tuesday = (b: { schedulerSettings: Record<string, unknown> }) => (b.schedulerSettings.schedule as { weeklyHours: Record<string, unknown[]> }).weeklyHours.TUESDAY;
    // The first save carried Tuesday and was refused: the record and the switch went back, and
    // the saves after it, built from the form as it then was, carry the cap without Tuesday.
    expect(tuesday(puts()[0]!)).toEqual([{ startTime: "09:00", endTime: "17:00" }]);
    const last = puts()[puts().length - 1]!;
    expect(last.schedulerSettings).toMatchObject({ useProjectDefaults: false, maximumMeetingsPerDay: 4, minimumNotice: "2 d", beforeEvent: "10 m" });
    expect(tuesday(last)).toEqual([]);
    expect(view.queries.getQueryData(keys.meSettings())).toEqual(stored);
    expect(screen.getByRole("switch", { name: "Tuesday" }).getAttribute("aria-checked")).toBe("false");
  });
});

describe("the scheduling tab while a save is on its way", () => {
  it("builds a save queued behind a refused one without the refused change", async () => {
    const answers: ((ok: boolean) => void)[] = [];
    const view = renderScreen(<SchedulingTab />, {
      path: "/settings",
      cloud: base({
        "GET /v1/me/settings": { body: { schedulerSettings: { useProjectDefaults: false } } },
        [`GET ${BASE}/schedule`]: { body: {} },
        "PUT /v1/me/settings": () => new Promise((resolve) => answers.push((ok) => resolve(ok ? { body: {} } : { status: 500, body: {} }))),
      }),
    });
    await screen.findByText("WEEKLY HOURS");
    const user = userEvent.setup();
    await user.click(screen.getByRole("switch", { name: "Saturday" }));
    const puts = () => view.requests.filter((r) => r.method === "PUT").map((r) => r.body as { schedulerSettings: Record<string, unknown> });
    await waitFor(() => expect(answers.length).toBe(1));
    // Asked for while the first is still on its way: it waits for it.
    await user.type(screen.getByLabelText("Max meetings per day"), "4");
    answers.shift()!(false);
    await waitFor(() => expect(answers.length).toBe(1));
    answers.shift()!(true);
    await waitFor(() => expect(view.queries.isMutating()).toBe(0));
    const saturday = (b: { schedulerSettings: Record<string, unknown> }) => (b.schedulerSettings.schedule as { weeklyHours: Record<string, unknown[]> }).weeklyHours.SATURDAY;
    expect(puts().length).toBe(2);
    expect(saturday(puts()[0]!)).toEqual([{ startTime: "09:00", endTime: "17:00" }]);
    expect(puts()[1]!.schedulerSettings).toMatchObject({ maximumMeetingsPerDay: 4 });
    expect(saturday(puts()[1]!)).toEqual([]);
    expect(screen.getByRole("switch", { name: "Saturday" }).getAttribute("aria-checked")).toBe("false");
  });
});

describe("a day's hours", () => {
  it("can lose its first range while it has more than one, and never its last", async () => {
    const weeklyHours = { MONDAY: [{ startTime: "08:00", endTime: "10:00" }, { startTime: "13:00", endTime: "17:00" }] };
    // A cloud that keeps what it is sent.
    let stored: Record<string, unknown> = { schedulerSettings: { useProjectDefaults: false, schedule: { weeklyHours } } };
    const view = renderScreen(<SchedulingTab />, {
      path: "/settings",
      cloud: base({
        "GET /v1/me/settings": () => ({ body: stored }),
        [`GET ${BASE}/schedule`]: { body: {} },
        "PUT /v1/me/settings": (r) => {
          stored = { ...stored, ...(r.body as Record<string, unknown>) };
          return { body: stored };
        },
      }),
    });
    await screen.findByText("WEEKLY HOURS");
    const monday = () => document.querySelector('[data-day="monday"]') as HTMLElement;
    const removes = () => within(monday()).queryAllByRole("button", { name: "Remove hours" });
    expect(removes().length).toBe(2);
    await userEvent.setup().click(removes()[0]!);
    await waitFor(() => expect(view.requests.some((r) => r.method === "PUT")).toBe(true));
    const put = view.requests.find((r) => r.method === "PUT")!.body as { schedulerSettings: { schedule: { weeklyHours: Record<string, unknown> } } };
    expect(put.schedulerSettings.schedule.weeklyHours.MONDAY).toEqual([{ startTime: "13:00", endTime: "17:00" }]);
    await waitFor(() => expect(view.queries.isMutating()).toBe(0));
    expect(removes().length).toBe(0);
  });
});

describe("the time field", () => {
  it.each<[TimeFormat, string, string, string, string]>([
    ["12h", "9:00 AM", "13:00 PM", "9:05 PM", "21:05"],
    ["24h", "09:00", "24:00", "21:05", "21:05"],
  ])("in its %s form reports an accepted text as its 24-hour value at once and puts back an unaccepted one on leaving", async (format, shown, refused, typed, value) => {
    const seen: string[] = [];
    function Host() {
      const [v, setV] = useState("09:00");
      return <TimePicker aria-label="Start" value={v} format={format} onChange={(x) => (seen.push(x), setV(x))} />;
    }
    renderScreen(<Host />);
    const input = screen.getByLabelText("Start") as HTMLInputElement;
    expect(input.value).toBe(shown);
    const user = userEvent.setup();
    await user.clear(input);
    await user.type(input, refused);
    await user.tab();
    expect(seen).toEqual([]);
    expect(input.value).toBe(shown);
    await user.clear(input);
    await user.type(input, typed);
    expect(seen).toEqual([value]);
    expect(document.activeElement).toBe(input);
  });
});

