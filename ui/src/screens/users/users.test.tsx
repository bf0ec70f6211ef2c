// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CRM, crmCloud, germanTexts, recordTelemetry, expectTabFailureThenRetry } from "../../test/crmCloud";
import { renderScreen, type CloudRequest } from "../../test/renderScreen";
import UserDetail from "./UserDetail";
import UsersScreen from "./UsersScreen";

const contact = (i: number, account?: { accountId: string; account: string }) => ({
  id: `u${i}`,
  profiles: [{ id: `u${i}` }],
  columns: { user: `Person ${i}`, account: account ?? null, Email: `p${i}@x.io`, role: i === 1 ? "champion" : "" },
});
const lists = (requests: CloudRequest[]) => requests.filter((r) => r.path === `${CRM}/profile-lists/users`);

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 640 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

function renderUsers(routes: Parameters<typeof crmCloud>[0]) {
  return renderScreen(
    <Routes>
      <Route path="/users" element={<UsersScreen />} />
      <Route path="/users/:id" element={<UserDetail />} />
    </Routes>,
    { path: "/users", cloud: crmCloud(routes), app: { connected: true } },
  );
}

describe("the users list", () => {
  it("groups contacts by account, a blank account name under No account, and collapses a group", async () => {
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: {
        body: {
          profiles: [contact(1, { accountId: "a", account: "Acme" }), contact(2, { accountId: "b", account: " " }), contact(3, { accountId: "a", account: "Acme" })],
          total: 3,
        },
      },
    });
    expect(await screen.findByText("Person 1")).toBeTruthy();
    expect(screen.getByText("3 total")).toBeTruthy();
    expect(screen.getByText("Champion")).toBeTruthy();
    expect(screen.getByText("No account")).toBeTruthy();
    // Each group's picture sits on its account's colour, each contact's on its own.
    expect(screen.getByRole("img", { name: "Acme" }).dataset.colorKey).toBe("account:a");
    expect(screen.getByRole("img", { name: "No account" }).dataset.colorKey).toBe("account:b");
    expect(screen.getByRole("img", { name: "Person 2" }).dataset.colorKey).toBe("user:u2");
    const q = new URLSearchParams(lists(view.requests)[0].search);
    expect([q.get("order"), q.get("by"), q.get("perPage")]).toEqual(["asc", "account", "20"]);
    fireEvent.click(screen.getByRole("button", { name: "Collapse Acme" }));
    expect(screen.queryByText("Person 1")).toBeNull();
    expect(screen.queryByText("Person 3")).toBeNull();
    expect(screen.getByText("Person 2")).toBeTruthy();
  }, 60_000);

  it("pages while fewer than the total are loaded, and stays within the window for 2,000 contacts", async () => {
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: (r) => {
        const p = Number(new URLSearchParams(r.search).get("pageNumber"));
        return { body: { profiles: Array.from({ length: 20 }, (_, i) => contact((p - 1) * 20 + i, { accountId: `a${p}`, account: `Acct ${p}` })), total: 2000 } };
      },
    });
    await screen.findByText("Person 0");
    const list = screen.getByRole("list", { name: "Users by account" });
    for (let page = 2; page <= 4; page++) {
      // To the bottom, as a window clamps it.
      const rows = Number(screen.getAllByRole("listitem")[0].getAttribute("aria-setsize"));
      act(() => {
        list.scrollTop = rows * 64 - 640;
        fireEvent.scroll(list);
      });
      await waitFor(() => expect(lists(view.requests)).toHaveLength(page));
      await waitFor(() => expect(Number(screen.getAllByRole("listitem")[0].getAttribute("aria-setsize"))).toBe(page * 21));
    }
    expect(lists(view.requests).map((r) => new URLSearchParams(r.search).get("pageNumber"))).toEqual(["1", "2", "3", "4"]);
    expect(screen.getAllByRole("listitem").length).toBeLessThanOrEqual(20);
  }, 60_000);

  it("asks for the next page once the scroll comes within 100 px of the end, one page at a time", async () => {
    let release = () => {};
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: async (r) => {
        const p = Number(new URLSearchParams(r.search).get("pageNumber"));
        if (p === 2) await new Promise<void>((go) => (release = go));
        return { body: { profiles: Array.from({ length: 20 }, (_, i) => contact((p - 1) * 20 + i, { accountId: "a", account: "Acme" })), total: 60 } };
      },
    });
    await screen.findByText("Person 0");
    await waitFor(() => expect(view.queries.isFetching()).toBe(0));
    const list = screen.getByRole("list", { name: "Users by account" });
    // One account's header and 20 contacts: 1,344 px of rows in a 640 px box.
    const scrollTo = (fromEnd: number) =>
      act(() => {
        list.scrollTop = 21 * 64 - 640 - fromEnd;
        fireEvent.scroll(list);
      });
    scrollTo(101);
    expect(view.queries.isFetching()).toBe(0);
    // Every step from here on would ask; the page on its way is asked once.
    for (const fromEnd of [100, 60, 0]) scrollTo(fromEnd);
    await waitFor(() => expect(lists(view.requests)).toHaveLength(2));
    release();
    await waitFor(() => expect(Number(screen.getAllByRole("listitem")[0].getAttribute("aria-setsize"))).toBe(41));
    await waitFor(() => expect(view.queries.isFetching()).toBe(0));
    expect(lists(view.requests).map((r) => new URLSearchParams(r.search).get("pageNumber"))).toEqual(["1", "2"]);
  }, 60_000);

  it("shows the error with Retry and the empty state", async () => {
    let fail = true;
    renderUsers({ [`POST ${CRM}/profile-lists/users`]: () => (fail ? { status: 500 } : { body: { profiles: [], total: 0 } }) });
    expect(await screen.findByText("Failed to load users", {}, { timeout: 8000 })).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("No users available")).toBeTruthy();
  }, 15_000);
});

describe("creating a user", () => {
  it("checks the name and e-mail, sends only the fields given, and closes", async () => {
    const sent = recordTelemetry();
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [contact(1)], total: 1 } },
      [`POST ${CRM}/users/create`]: { body: { id: "u-new" } },
    });
    await screen.findByText("Person 1");
    fireEvent.click(screen.getByRole("button", { name: "Add user" }));
    const drawer = await screen.findByRole("dialog", { name: "Create User" });
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    expect(await within(drawer).findByText("Name is required")).toBeTruthy();
    expect(within(drawer).getByText("Email is required")).toBeTruthy();
    await userEvent.type(within(drawer).getByLabelText(/^Name/), "Ann Lee ");
    await userEvent.type(within(drawer).getByLabelText(/^Email/), "ann@");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    expect(await within(drawer).findByText("Please enter a valid email")).toBeTruthy();
    await userEvent.type(within(drawer).getByLabelText(/^Email/), "lee.io");
    await userEvent.type(within(drawer).getByLabelText(/^Title/), "CFO");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(view.requests.find((r) => r.path.endsWith("/users/create"))!.body).toEqual({ name: "Ann Lee", email: "ann@lee.io", job_title: "CFO" });
    expect(sent).toContainEqual({ event: "User created", properties: { userId: "u-new", source: "manual" } });
  }, 60_000);
});

describe("a user's page", () => {
  it("fills the cached contact from the overview and shows the account card and tasks", async () => {
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [contact(1, { accountId: "a", account: "Acme" })], total: 1 } },
      [`GET ${CRM}/details/users/u1/overview`]: { body: { attributes: { "Full Name": "Person One", "Phone Number": "+1 555" }, accountId: "a" } },
      [`GET ${CRM}/details/accounts/a/overview`]: { body: { attributes: { "Account name": "Acme Corp" }, intentLevel: "rising" } },
      [`POST ${CRM}/tasks/list`]: { body: { tasks: { t1: { "task-title": "Call back", "task-type": "call" } } } },
    });
    fireEvent.click(await screen.findByText("Person 1"));
    expect(await screen.findByRole("heading", { name: "Person One" })).toBeTruthy();
    expect(screen.getByText("+1 555")).toBeTruthy();
    expect(await screen.findByText("Acme Corp")).toBeTruthy();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Tasks" }));
    expect(await screen.findByText("Call back")).toBeTruthy();
    expect(view.requests.find((r) => r.path.endsWith("/tasks/list"))!.body).toMatchObject({ filter: { $and: [{ users: { $eq: "u1" } }] } });
  }, 60_000);

  it("shows the contact's summary, event figures, most triggered events and most visited pages, each on its own", async () => {
    const view = renderUsers({
      [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [contact(1)], total: 1 } },
      [`GET ${CRM}/details/users/u1/overview`]: { body: { attributes: { name: "Person One" } } },
      [`POST ${CRM}/users/u1/summary`]: { body: { summary: "Keen on the pricing page." } },
      [`POST ${CRM}/details/users/u1/event-overview`]: { body: { totalEvents: 42, bounceRate: "12%" } },
      [`GET ${CRM}/details/users/u1/most-triggered-events`]: { body: [{ eventName: "Demo requested", count: 3 }, 7] },
      // The pages fail: the other panels still show.
      [`GET ${CRM}/details/users/u1/most-visited-pages`]: { status: 500 },
    });
    fireEvent.click(await screen.findByText("Person 1"));
    const panel = async (name: string) => within(await screen.findByRole("region", { name }));
    expect(await (await panel("Summary")).findByText("Keen on the pricing page.")).toBeTruthy();
    const figures = await panel("Events in the last 30 days");
    expect(await figures.findByText("Total events")).toBeTruthy();
    expect(figures.getByText("42")).toBeTruthy();
    expect(figures.getByText("Bounce Rate")).toBeTruthy();
    const events = await panel("Most triggered events");
    expect(await events.findByText("Demo requested")).toBeTruthy();
    expect(events.getByText(/3 times/)).toBeTruthy();
    expect(events.getAllByRole("listitem")).toHaveLength(1);
    expect(await (await panel("Most visited pages")).findByText("Something went wrong", {}, { timeout: 30_000 })).toBeTruthy();
    const asked = (tail: string) => view.requests.find((r) => r.path === `${CRM}/${tail}`)!;
    expect(new URLSearchParams(asked("details/users/u1/most-triggered-events").search).get("ascending")).toBe("false");
    expect(asked("users/u1/summary").method).toBe("POST");
    expect(asked("details/users/u1/event-overview").body).toEqual({ eventIds: [], intent: false });
  }, 90_000);
});

describe("a user's tabs", () => {
  const routes = (extra: Parameters<typeof crmCloud>[0]) => ({
    [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [contact(1)], total: 1 } },
    [`GET ${CRM}/details/users/u1/overview`]: { body: { attributes: { name: "Person One" } } },
    ...extra,
  });
  const tabs = [
    {
      tab: "Activity",
      route: `POST ${CRM}/details/users/u1/activity`,
      body: { days: [{ date: "2026-03-04", users: [{ id: "u1", events: [{ eventTitle: "Pricing", timestamp: "2026-03-04T10:00:00Z" }] }] }] },
      shows: "Pricing",
    },
    { tab: "Tasks", route: `POST ${CRM}/tasks/list`, body: { tasks: { t1: { "task-title": "Call back" } } }, shows: "Call back" },
  ];

  it.each(tabs)("the $tab tab shows its failure with Retry when its query fails, and Retry asks again", async ({ tab, route, body, shows }) => {
    let fail = true;
    renderUsers(routes({ [route]: () => (fail ? { status: 500 } : { body }) }));
    fireEvent.click(await screen.findByText("Person 1"));
    await expectTabFailureThenRetry(tab, shows, () => {
      fail = false;
    });
  }, 90_000);

  it("lists a day's activity newest first across its users, and sends the tab as a view change", async () => {
    const sent = recordTelemetry();
    const event = (eventTitle: string, hour: number) => ({ eventTitle, timestamp: `2026-03-04T${String(hour).padStart(2, "0")}:00:00Z` });
    renderUsers(
      routes({
        [`POST ${CRM}/details/users/u1/activity`]: {
          body: { days: [{ date: "2026-03-04", users: [{ id: "a", events: [event("Nine", 9), event("Eleven", 11)] }, { id: "b", events: [event("Ten", 10), event("Noon", 12)] }] }] },
        },
      }),
    );
    fireEvent.click(await screen.findByText("Person 1"));
    fireEvent.mouseDown(await screen.findByRole("tab", { name: "Activity" }));
    const panel = screen.getByRole("tabpanel", { name: "Activity" });
    await within(panel).findByText(/Noon/);
    expect(within(panel).getAllByRole("listitem").map((li) => li.textContent?.split(" ")[0])).toEqual(["Noon", "Eleven", "Ten", "Nine"]);
    await waitFor(() => expect(sent.filter((m) => m.event === "View changed").at(-1)?.properties).toEqual({ screen: "user", view: "activity", path: "/users/u1" }));
  }, 60_000);
});

describe("the users list's own words", () => {
  it("names a contact without a name in the page's language", async () => {
    renderScreen(<UsersScreen />, {
      path: "/users",
      cloud: crmCloud({ [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [{ id: "u1", profiles: [{ id: "u1" }], columns: {} }], total: 1 } } }),
      app: { connected: true },
      i18n: await germanTexts(),
    });
    expect(await screen.findByText("Unbekannter Benutzer")).toBeTruthy();
    expect(screen.queryByText("Unknown User")).toBeNull();
  }, 60_000);
});
