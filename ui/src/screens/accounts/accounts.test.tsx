// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { CRM, crmCloud, germanTexts, recordTelemetry, expectTabFailureThenRetry } from "../../test/crmCloud";
import { renderScreen, type CloudRequest } from "../../test/renderScreen";
import AccountDetail from "./AccountDetail";
import AccountsScreen from "./AccountsScreen";

const row = (i: number) => ({ id: `a${i}`, profiles: [{ name: `Account ${i}` }], columns: { users_count: "[12]", intent_level: "rising" } });
const page = (from: number, count: number) => ({ accounts: Array.from({ length: count }, (_, i) => row(from + i)) });
const lists = (requests: CloudRequest[]) => requests.filter((r) => r.path === `${CRM}/profile-lists/accounts`);

// jsdom lays nothing out: the list's box gets the height a window would give it (ten rows).
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 640 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

function renderAccounts(routes: Parameters<typeof crmCloud>[0], options?: Parameters<typeof crmCloud>[1]) {
  return renderScreen(
    <Routes>
      <Route path="/accounts" element={<AccountsScreen />} />
      <Route path="/accounts/:id" element={<AccountDetail />} />
    </Routes>,
    { path: "/accounts", cloud: crmCloud(routes, options), app: { connected: true } },
  );
}

describe("the accounts list", () => {
  it("asks with the base columns and the attributes the project lists, and shows the rows", async () => {
    const view = renderAccounts({ [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 3) } });
    expect(await screen.findByText("Account 1")).toBeTruthy();
    expect(screen.getAllByText("12 users")).toHaveLength(3);
    expect(screen.getAllByText("High")).toHaveLength(3);
    const [first] = lists(view.requests);
    expect(first.search).toBe("?pageNumber=1&perPage=20&order=desc");
    expect(first.body).toEqual({
      filter: null,
      columns: [
        { type: "account" },
        { type: "last_seen" },
        { type: "intent_level" },
        { type: "users_count" },
        { type: "attribute", attributeId: 1, alias: "Account domain", attributeType: "account", fieldPath: "domain" },
      ],
    });
  }, 60_000);

  it("shows placeholders while loading, then the empty state", async () => {
    let answer: ((v: { body: unknown }) => void) | undefined;
    renderAccounts({ [`POST ${CRM}/profile-lists/accounts`]: () => new Promise((r) => (answer = r)) });
    expect(await screen.findByRole("status", { name: "Loading…" })).toBeTruthy();
    await waitFor(() => expect(answer).toBeDefined());
    await act(async () => answer!({ body: { accounts: [] } }));
    expect(await screen.findByText("No accounts available")).toBeTruthy();
  }, 60_000);

  it("shows the error with Retry, and Retry asks again", async () => {
    let fail = true;
    renderAccounts({ [`POST ${CRM}/profile-lists/accounts`]: () => (fail ? { status: 400, body: { errors: [{ message: "no" }] } } : { body: page(1, 1) }) });
    expect(await screen.findByText("Failed to load accounts")).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("Account 1")).toBeTruthy();
  }, 60_000);

  it("keeps only the rows in view in the page, asks for page 2 at the end of a page of 20, and not after a page of 19", async () => {
    const view = renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: (r) => ({ body: r.search.includes("pageNumber=1") ? page(1, 20) : page(21, 19) }),
    });
    await screen.findByText("Account 1");
    expect(screen.getAllByRole("listitem").length).toBeLessThanOrEqual(16);
    expect(screen.queryByText("Account 20")).toBeNull();
    const list = screen.getByRole("list", { name: "Accounts" });
    act(() => {
      list.scrollTop = 20 * 64;
      fireEvent.scroll(list);
    });
    await screen.findByText("Account 20");
    act(() => {
      list.scrollTop = 39 * 64;
      fireEvent.scroll(list);
    });
    await screen.findByText("Account 39");
    await new Promise((r) => setTimeout(r, 50));
    expect(lists(view.requests).map((r) => new URLSearchParams(r.search).get("pageNumber"))).toEqual(["1", "2"]);
  }, 60_000);

  it("asks for page 2 once the scroll comes within 100 px of the end, not before", async () => {
    const view = renderAccounts({ [`POST ${CRM}/profile-lists/accounts`]: (r) => ({ body: r.search.includes("pageNumber=1") ? page(1, 20) : page(21, 20) }) });
    await screen.findByText("Account 1");
    await waitFor(() => expect(view.queries.isFetching()).toBe(0));
    const list = screen.getByRole("list", { name: "Accounts" });
    for (const [fromEnd, asked] of [
      [101, 1],
      [100, 2],
    ]) {
      act(() => {
        list.scrollTop = 20 * 64 - 640 - fromEnd;
        fireEvent.scroll(list);
      });
      expect(view.queries.isFetching()).toBe(asked - 1);
      await waitFor(() => expect(lists(view.requests)).toHaveLength(asked));
    }
    await waitFor(() => expect(screen.getAllByRole("listitem")[0].getAttribute("aria-setsize")).toBe("40"));
  }, 60_000);

  it("in grid view, asks for page 2 when a first page of 20 fits without scrolling", async () => {
    const view = renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: (r) => ({ body: r.search.includes("pageNumber=1") ? page(1, 20) : page(21, 3) }),
    });
    await screen.findByText("Account 1");
    await waitFor(() => expect(view.queries.isFetching()).toBe(0));
    fireEvent.click(screen.getByRole("radio", { name: "Grid view" }));
    // jsdom lays nothing out: the grid's box holds its cards without a scroll bar.
    expect(await screen.findByText("Account 23")).toBeTruthy();
    expect(lists(view.requests).map((r) => new URLSearchParams(r.search).get("pageNumber"))).toEqual(["1", "2"]);
  }, 60_000);

  it("sends the search trimmed once typing stops, and says when nothing matches", async () => {
    const view = renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: (r) => ({ body: r.search.includes("searchTerm") ? { accounts: [] } : page(1, 2) }),
    });
    await screen.findByText("Account 1");
    await userEvent.type(screen.getByRole("searchbox", { name: "Search accounts..." }), "  zed ");
    expect(await screen.findByText("No matching accounts", {}, { timeout: 3000 })).toBeTruthy();
    const searched = lists(view.requests).map((r) => new URLSearchParams(r.search).get("searchTerm"));
    expect(searched).toEqual([null, "zed"]);
  }, 60_000);
});

describe("creating an account", () => {
  it("checks the fields, sends the domain in lower case once, and closes", async () => {
    let created = 0;
    const sent = recordTelemetry();
    const view = renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) },
      [`POST ${CRM}/accounts/create`]: () => {
        created++;
        return { body: { id: "new-1" } };
      },
    });
    await screen.findByText("Account 1");
    fireEvent.click(screen.getByRole("button", { name: "Add account" }));
    const drawer = await screen.findByRole("dialog", { name: "Create Account" });
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    expect(await within(drawer).findByText("Account name is required")).toBeTruthy();
    expect(within(drawer).getByText("Domain is required")).toBeTruthy();
    await userEvent.type(within(drawer).getByLabelText(/Account Name/), " Zenith ");
    await userEvent.type(within(drawer).getByLabelText(/Domain/), "zenith");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    expect(await within(drawer).findByText("Please enter a valid domain name (e.g. example.com, acme.io)")).toBeTruthy();
    await userEvent.clear(within(drawer).getByLabelText(/Domain/));
    await userEvent.type(within(drawer).getByLabelText(/Domain/), "Zenith.IO");
    const create = within(drawer).getByRole("button", { name: "Create" });
    fireEvent.click(create);
    fireEvent.click(create);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(created).toBe(1);
    expect(view.requests.find((r) => r.path.endsWith("/accounts/create"))!.body).toEqual({ account_name: "Zenith", account_domain: "zenith.io" });
    expect(sent).toContainEqual({ event: "Account created", properties: { accountId: "new-1", source: "manual" } });
  }, 60_000);

  it("keeps the drawer closed without the manage right", async () => {
    renderAccounts({ [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) } }, { role: "preset:project:viewer" });
    await screen.findByText("Account 1");
    await waitFor(() => fireEvent.click(screen.getByRole("button", { name: "Add account" })));
    await new Promise((r) => setTimeout(r, 50));
    expect(screen.queryByRole("dialog")).toBeNull();
  }, 60_000);
});

describe("an account's page", () => {
  it("opens from the list on the cached entry, then shows the overview, users and deals", async () => {
    const sent = recordTelemetry();
    const view = renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) },
      [`GET ${CRM}/details/accounts/a1/overview`]: { body: { identifier: "a1", attributes: { "Account name": "Account One", domain: "one.io" }, users: 2, intentLevel: "High", totalEvents: 9 } },
      [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [{ id: "u1", profiles: [{ id: "u1", name: "Ann" }], columns: {} }], total: 1 } },
      [`POST ${CRM}/deals/list`]: { body: { deals: { d1: { name: "Big deal", stageId: { name: "Proposal" } } } } },
    });
    fireEvent.click(await screen.findByText("Account 1"));
    expect(await screen.findByRole("heading", { name: "Account One" })).toBeTruthy();
    expect(screen.getByText("9")).toBeTruthy();
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Users" }));
    expect(await screen.findByText("Ann")).toBeTruthy();
    const users = view.requests.find((r) => r.path.endsWith("/profile-lists/users"))!;
    expect(new URLSearchParams(users.search).get("accountId")).toBe("a1");
    fireEvent.mouseDown(screen.getByRole("tab", { name: "Deals" }));
    expect(await screen.findByText("Big deal")).toBeTruthy();
    expect(view.requests.find((r) => r.path.endsWith("/deals/list"))!.body).toMatchObject({ filter: { accountId: { $eq: "a1" } } });
    expect(sent.filter((m) => m.event === "Account viewed")).toEqual([{ event: "Account viewed", properties: { accountId: "a1" } }]);
  }, 60_000);
});

describe("an account's tabs", () => {
  const overview = { identifier: "a1", attributes: { "Account name": "Account One" } };
  const day = { date: "2026-03-04", users: [{ id: "u1", name: "Ann", events: [{ eventTitle: "Pricing", timestamp: "2026-03-04T10:00:00Z" }] }] };
  const tabs = [
    { tab: "Activity", route: `POST ${CRM}/details/accounts/a1/activity`, body: { days: [day] }, shows: "Pricing" },
    { tab: "Users", route: `POST ${CRM}/profile-lists/users`, body: { profiles: [{ id: "u1", profiles: [{ id: "u1", name: "Ann" }], columns: {} }], total: 1 }, shows: "Ann" },
    { tab: "Deals", route: `POST ${CRM}/deals/list`, body: { deals: { d1: { name: "Big deal", stageId: { name: "Proposal" } } } }, shows: "Big deal" },
  ];

  it.each(tabs)("the $tab tab shows its failure with Retry when its query fails, and Retry asks again", async ({ tab, route, body, shows }) => {
    let fail = true;
    renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) },
      [`GET ${CRM}/details/accounts/a1/overview`]: { body: overview },
      [route]: () => (fail ? { status: 500 } : { body }),
    });
    fireEvent.click(await screen.findByText("Account 1"));
    await expectTabFailureThenRetry(tab, shows, () => {
      fail = false;
    });
  }, 90_000);

  it("labels a day of activity with that calendar day when the organisation's zone lies west of the machine's", async () => {
    const machine = process.env.TZ;
    process.env.TZ = "Europe/Berlin";
    onTestFinished(() => void (process.env.TZ = machine));
    const cloud = crmCloud({
      [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) },
      [`GET ${CRM}/details/accounts/a1/overview`]: { body: overview },
      [`POST ${CRM}/details/accounts/a1/activity`]: { body: { days: [day] } },
    });
    const me = cloud["GET /v1/me"] as { body: { config: { lastOrg: Record<string, unknown> } } };
    me.body.config.lastOrg.timezoneId = "America/Los_Angeles";
    renderScreen(
      <Routes>
        <Route path="/accounts/:id" element={<AccountDetail />} />
      </Routes>,
      { path: "/accounts/a1", cloud, app: { connected: true } },
    );
    fireEvent.mouseDown(await screen.findByRole("tab", { name: "Activity" }));
    expect(await screen.findByRole("heading", { name: "Mar 4, 2026" })).toBeTruthy();
  }, 60_000);

  it("sends the shown tab as a view change with the page's path", async () => {
    const sent = recordTelemetry();
    renderAccounts({
      [`POST ${CRM}/profile-lists/accounts`]: { body: page(1, 1) },
      [`GET ${CRM}/details/accounts/a1/overview`]: { body: overview },
      [`POST ${CRM}/details/accounts/a1/activity`]: { body: { days: [] } },
    });
    fireEvent.click(await screen.findByText("Account 1"));
    fireEvent.mouseDown(await screen.findByRole("tab", { name: "Activity" }));
    // Earlier tests' events may be delivered first; this page's is the last.
    await waitFor(() => expect(sent.filter((m) => m.event === "View changed").at(-1)?.properties).toEqual({ screen: "account", view: "activity", path: "/accounts/a1" }));
  }, 60_000);
});

describe("the accounts list's own words", () => {
  it("names an account without a name in the page's language", async () => {
    renderScreen(<AccountsScreen />, {
      path: "/accounts",
      cloud: crmCloud({ [`POST ${CRM}/profile-lists/accounts`]: { body: { accounts: [{ id: "a1", profiles: [{}], columns: {} }] } } }),
      app: { connected: true },
      i18n: await germanTexts(),
    });
    expect(await screen.findByText("Unbekannter Account")).toBeTruthy();
    expect(screen.queryByText("Unknown Account")).toBeNull();
  }, 60_000);
});
