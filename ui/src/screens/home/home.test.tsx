// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CRM, crmCloud, recordTelemetry } from "../../test/crmCloud";
import { renderScreen } from "../../test/renderScreen";
import type { MeetingRecord } from "../meetings/record";
import HomeScreen from "./HomeScreen";
import { meetingsTodayCount, overdueOpenCount, startsToday, todaysMeetings } from "./homeReaders";

// Noon on 10 March 2026, local time.
const NOW = new Date(2026, 2, 10, 12, 0).getTime();
const HOUR = 3_600_000;
const meeting = (id: string, startTime: string | null, status = "completed") => ({ id, title: id, startTime, status }) as unknown as MeetingRecord;

describe("what home counts", () => {
  it.each<[string, string | null, boolean]>([
    ["this morning", String(NOW - 3 * HOUR), true],
    ["late tonight", String(new Date(2026, 2, 10, 23, 59).getTime()), true],
    ["just after midnight tomorrow", String(new Date(2026, 2, 11, 0, 0).getTime()), false],
    ["yesterday", String(NOW - 24 * HOUR), false],
    ["no start", null, false],
    ["a start time that is no number", "soon", false],
    ["an empty start time", " ", false],
  ])("a meeting starting %s is today's: %s", (_name, start, want) => {
    expect(startsToday({ startTime: start }, NOW)).toBe(want);
  });

  it("counts live meetings whatever their date and upcoming ones of today; lists recorded ones of today only", () => {
    const live = [meeting("live since yesterday", String(NOW - 20 * HOUR), "ongoing")];
    const upcoming = [meeting("later today", String(NOW + 2 * HOUR), "scheduled"), meeting("tomorrow", String(NOW + 24 * HOUR), "scheduled")];
    const groups = [
      { date: "today", meetings: [meeting("recorded today", String(NOW - HOUR)), meeting("odd", "soon")] },
      { date: "yesterday", meetings: [meeting("recorded yesterday", String(NOW - 25 * HOUR))] },
    ];
    const rows = todaysMeetings(live, upcoming, groups, NOW);
    expect(rows.live.map((m) => m.id)).toEqual(["live since yesterday"]);
    expect(rows.upcoming.map((m) => m.id)).toEqual(["later today"]);
    expect(rows.groups).toEqual([{ date: "today", meetings: [groups[0]!.meetings[0]] }]);
    expect(meetingsTodayCount(rows)).toBe(2);
    expect(overdueOpenCount([])).toBe(0);
    expect(overdueOpenCount([{ group: "today", tasks: [], openCount: 4 }, { group: "overdue", tasks: [], openCount: 3 }])).toBe(3);
  });
});

const remote = (id: string, startTime: unknown, status: string) => ({ id, title: id, startTime, status, createdBy: { name: "Ada", value: "p-1" } });
const filterOf = (b: unknown) => JSON.stringify((b as { filter?: unknown }).filter ?? null);
const task = (title: string, due: number, status = "incomplete") => ({
  "task-title": title,
  "task-type": "call",
  "task-status": status,
  priority: "high",
  "due-to": { value: new Date(due).toISOString(), timestamp: due },
});

function homeCloud(deals: unknown = { deals: {} }) {
  return crmCloud({
    [`GET ${CRM}/meetings/attributes`]: { body: [] },
    [`POST ${CRM}/meetings/list`]: (r) => {
      const f = filterOf(r.body);
      if (f.includes('"ongoing"')) return { body: { meetings: [remote("Live since yesterday", NOW - 20 * HOUR, "ongoing")] } };
      if (f.includes('"scheduled"')) return { body: { meetings: [remote("Later today", NOW + 2 * HOUR, "scheduled"), remote("Tomorrow's call", NOW + 26 * HOUR, "scheduled")] } };
      return {
        body: {
          meetings: [remote("Recorded today", NOW - HOUR, "completed"), remote("Recorded yesterday", NOW - 25 * HOUR, "completed"), remote("No number", "soon", "completed")],
          total: 3,
        },
      };
    },
    [`POST ${CRM}/tasks/list`]: (r) => {
      const f = filterOf(r.body);
      if (f.includes("$before") && !f.includes("$since")) return { body: { tasks: { t1: task("Call Ada back", NOW - 30 * HOUR), t2: task("Send the quote", NOW - 50 * HOUR) } } };
      return { body: { tasks: {} } };
    },
    [`POST ${CRM}/deals/list`]: { body: deals },
  });
}

function renderHome(deals?: unknown, app = {}) {
  return renderScreen(
    <Routes>
      <Route path="/" element={<HomeScreen />} />
      <Route path="/deals/:id" element={<p>Deal page</p>} />
    </Routes>,
    { path: "/", cloud: homeCloud(deals), app: { connected: true, ...app } },
  );
}

const figure = (label: string) => screen.getByText(label, { selector: "dt" }).nextElementSibling!.textContent;

describe("the home screen", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(NOW);
    // jsdom lays nothing out: the lists' boxes get a window's height.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("kit-virtual-list") ? 600 : 0;
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("counts and lists today's meetings, the overdue tasks and the active deals", async () => {
    renderHome({ deals: { d1: { name: { value: "Northwind renewal" }, stageId: { value: "Proposal", name: "Proposal" }, amount: { value: 1200 }, accountId: { value: "a1", name: "Northwind" } } } });
    expect(screen.getByRole("heading", { name: "Home" })).toBeTruthy();
    await waitFor(() => expect(figure("Meetings today")).toBe("2"));
    await waitFor(() => expect(figure("Overdue tasks")).toBe("2"));
    await waitFor(() => expect(figure("Active deals")).toBe("1"));
    const list = screen.getByRole("list", { name: "Today's meetings" });
    await waitFor(() => expect(within(list).getByText("Recorded today")).toBeTruthy());
    expect(within(list).getByText("Live since yesterday")).toBeTruthy();
    expect(within(list).getByText("Later today")).toBeTruthy();
    for (const absent of ["Tomorrow's call", "Recorded yesterday", "No number"]) expect(within(list).queryByText(absent)).toBeNull();
    // No actions and no search on home.
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(screen.queryByRole("button", { name: /New meeting/i })).toBeNull();
  }, 60_000);

  it("switches tabs and tells analytics of each change once", async () => {
    const sent = recordTelemetry();
    renderHome({ deals: { d1: { name: { value: "Northwind <renewal>" }, stageId: { value: "Proposal", name: "Proposal" }, amount: { value: 1200 }, accountId: { value: "a1", name: "Northwind" } } } });
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Tasks" }));
    expect(await screen.findByText("Call Ada back")).toBeTruthy();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Deals" }));
    expect(await screen.findByRole("heading", { name: /Active deals/ })).toBeTruthy();
    expect(sent.filter((e) => e.event === "View changed").map((e) => e.properties)).toEqual([
      { screen: "home", view: "tasks" },
      { screen: "home", view: "deals" },
    ]);
  }, 60_000);

  it("says when there are no deals", async () => {
    renderHome();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Deals" }));
    expect(await screen.findByText("No deals available")).toBeTruthy();
    expect(screen.getByText("Deals will appear here once the daemon syncs pipeline data.")).toBeTruthy();
  }, 60_000);

  it("shows a failed deal list with a retry that asks again", async () => {
    const view = renderScreen(<HomeScreen />, {
      path: "/",
      cloud: { ...homeCloud(), [`POST ${CRM}/deals/list`]: { status: 400, body: { errors: [{ message: "no" }] } } },
      app: { connected: true },
    });
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Deals" }));
    expect(await screen.findByText("Failed to load deals")).toBeTruthy();
    const asked = view.requests.filter((r) => r.path.endsWith("/deals/list")).length;
    fireEvent.click(screen.getByRole("button", { name: /Try again|Retry/ }));
    await waitFor(() => expect(view.requests.filter((r) => r.path.endsWith("/deals/list")).length).toBeGreaterThan(asked));
  }, 60_000);

  it("shows the daemon's deals with their stage and value, and opens one", async () => {
    const view = renderHome(undefined, { deals: [{ id: "x1", name: "Daemon deal", stage: "Negotiation", value: 5000, accountName: "Contoso" }] });
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Deals" }));
    const card = await screen.findByRole("button", { name: /Daemon deal/ });
    expect(within(card).getByText("Negotiation")).toBeTruthy();
    expect(within(card).getByText("Contoso")).toBeTruthy();
    fireEvent.click(card);
    expect(await screen.findByText("Deal page")).toBeTruthy();
    expect(view.requests.some((r) => r.path.endsWith("/deals/list"))).toBe(false);
  }, 60_000);
});
