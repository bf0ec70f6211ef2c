// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { CRM, crmCloud, germanTexts, recordTelemetry, expectTabFailureThenRetry } from "../../test/crmCloud";
import { renderScreen } from "../../test/renderScreen";
import DealDetail from "./DealDetail";
import DealsScreen from "./DealsScreen";

// jsdom has no scrolling; the choice lists ask for it.
beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
});
// jsdom lays nothing out: a column's card list gets the height a window would give it.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 640 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

const record = (name: string, stage: string, amount: unknown, created?: number) => ({
  name: { value: name },
  stageId: { value: stage, name: stage },
  amount: { value: amount },
  accountId: { value: "a1", name: "Acme" },
  ...(created ? { createDate: { value: "", localMillis: created } } : {}),
});
const DEALS = {
  d1: record("Beta", "Discovery", "$12,500", 2),
  d2: record("Alpha", "Discovery", 500, 1),
  d3: record("Gamma", "Legal Review", null),
};
const PIPELINE = { stages: { "2": { name: "Proposal" }, "1": { name: "Discovery" } } };

function renderDeals(routes: Parameters<typeof crmCloud>[0], app = {}) {
  return renderScreen(
    <Routes>
      <Route path="/deals" element={<DealsScreen />} />
      <Route path="/deals/:id" element={<DealDetail />} />
    </Routes>,
    { path: "/deals", cloud: crmCloud(routes, { pipeline: PIPELINE }), app: { connected: true, ...app } },
  );
}
const column = (stage: string) => screen.getByRole("region", { name: new RegExp(`^${stage}:`) });
const cardsIn = (stage: string) => within(column(stage)).queryAllByRole("button", { name: /^(Alpha|Beta|Gamma)$/ }).map((b) => b.getAttribute("aria-label"));

async function moveWithMenu(deal: string, stage: string) {
  const trigger = screen.getByRole("button", { name: `Move to stage: ${deal}` });
  fireEvent.pointerDown(trigger, { button: 0, pointerType: "mouse" });
  fireEvent.click(await screen.findByRole("menuitem", { name: stage }));
}

describe("the deal board", () => {
  it("asks for the list once, shows the pipeline's columns in order, then other stages, oldest deal first", async () => {
    const view = renderDeals({ [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } } });
    await screen.findByText("Alpha");
    expect(screen.getAllByRole("region").map((r) => r.querySelector("h2")!.textContent)).toEqual(["Discovery", "Proposal", "Legal Review"]);
    expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]);
    expect(column("Discovery").getAttribute("aria-label")).toBe("Discovery: 2 deals, $13.00K");
    expect(screen.getByText("No value")).toBeTruthy();
    expect(view.requests.filter((r) => r.path.endsWith("/deals/list")).map((r) => r.body)).toEqual([
      { attributes: ["id", "name", "stageId", "amount", "accountId", "createDate", "closeDate", "ownerId", "priority", "type", "tags"], pageNumber: 1, perPage: 50, sort: "desc", by: "amount" },
    ]);
  }, 60_000);

  it("shows one column for a stage the saved pipeline names twice", async () => {
    renderScreen(<DealsScreen />, {
      path: "/deals",
      cloud: crmCloud({ [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } } }, { pipeline: { stages: { "1": { name: "Discovery" }, "2": { name: "Discovery" } } } }),
      app: { connected: true },
    });
    await screen.findByText("Alpha");
    expect(screen.getAllByRole("region", { name: /^Discovery:/ })).toHaveLength(1);
    expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]);
  }, 60_000);

  it("keeps only the cards in view of a column of 10,000 deals in the page", async () => {
    const many = Object.fromEntries(Array.from({ length: 10_000 }, (_, i) => [`m${i}`, record(`Deal ${i}`, "Discovery", i, i + 1)]));
    renderDeals({ [`POST ${CRM}/deals/list`]: { body: { deals: many } } });
    await screen.findByText("Deal 0");
    const cards = within(column("Discovery")).getAllByRole("listitem");
    expect(cards.length).toBeLessThanOrEqual(16);
    expect(cards[0].getAttribute("aria-setsize")).toBe("10000");
  }, 60_000);

  it("shows the daemon's deals instead of asking the cloud", async () => {
    const view = renderDeals({}, { deals: [{ id: "x1", name: "From daemon", stage: "Proposal", value: 10 }] });
    expect(await screen.findByText("From daemon")).toBeTruthy();
    expect(cardsIn("Proposal")).toEqual([]);
    expect(within(column("Proposal")).getByText("From daemon")).toBeTruthy();
    expect(view.requests.some((r) => r.path.endsWith("/deals/list"))).toBe(false);
  }, 60_000);

  it("moves a deal at once, sends the stage id, tells the daemon and keeps it moved", async () => {
    const sent = recordTelemetry();
    let put: unknown;
    const view = renderDeals({
      [`POST ${CRM}/deals/list`]: () => ({ body: { deals: put ? { ...DEALS, d2: record("Alpha", "Proposal", 500, 1) } : DEALS } }),
      [`PUT ${CRM}/deals/d2`]: (r) => {
        put = r.body;
        return { body: {} };
      },
    });
    await screen.findByText("Alpha");
    await moveWithMenu("Alpha", "Proposal");
    expect(cardsIn("Proposal")).toEqual(["Alpha"]);
    await waitFor(() => expect(put).toEqual({ attributesValues: { stageId: "2" } }));
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "deal:fetch" }));
    expect(sent).toContainEqual({ event: "Deal updated", properties: { dealId: "d2", fieldsChanged: 1 } });
    await waitFor(() => expect(view.requests.filter((r) => r.path.endsWith("/deals/list"))).toHaveLength(2));
    expect(cardsIn("Proposal")).toEqual(["Alpha"]);
  }, 60_000);

  it("sends a deal's second quick move after its first has answered, so the cloud ends in the second, and the card never goes back between", async () => {
    // The fake cloud takes a move when it answers it, as a cloud that received them out of order would.
    let stage = "Discovery";
    const puts: unknown[] = [];
    let answerFirst: (() => void) | undefined;
    const view = renderDeals({
      [`POST ${CRM}/deals/list`]: () => ({ body: { deals: { ...DEALS, d2: record("Alpha", stage, 500, 1) } } }),
      [`PUT ${CRM}/deals/d2`]: (r) => {
        puts.push(r.body);
        const to = (r.body as { attributesValues: { stageId: string } }).attributesValues.stageId === "2" ? "Proposal" : "Discovery";
        if (puts.length === 1) return new Promise((done) => (answerFirst = () => ((stage = to), done({ body: {} }))));
        stage = to;
        return { body: {} };
      },
    });
    await screen.findByText("Alpha");
    await moveWithMenu("Alpha", "Proposal");
    await waitFor(() => expect(answerFirst).toBeDefined());
    await moveWithMenu("Alpha", "Discovery");
    expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]);
    // The second has reached the cloud, or waits for the first.
    await waitFor(() => expect(puts.length === 2 || view.queries.getMutationCache().getAll().some((m) => m.state.isPaused)).toBe(true));
    expect(puts).toHaveLength(1);
    answerFirst!();
    await waitFor(() => expect(puts).toHaveLength(2));
    expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]);
    expect(puts).toEqual([{ attributesValues: { stageId: "2" } }, { attributesValues: { stageId: "1" } }]);
    await waitFor(() => expect(stage).toBe("Discovery"));
    await waitFor(() => expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]));
    expect(cardsIn("Proposal")).toEqual([]);
  }, 60_000);

  it("keeps a moved card in its new column on a board fed by the daemon until the daemon sends its deals again", async () => {
    let put: unknown;
    const view = renderDeals(
      { [`PUT ${CRM}/deals/x1`]: (r) => ((put = r.body), { body: {} }) },
      { deals: [{ id: "x1", name: "From daemon", stage: "Discovery", value: 10 }] },
    );
    await screen.findByText("From daemon");
    await moveWithMenu("From daemon", "Proposal");
    await waitFor(() => expect(put).toEqual({ attributesValues: { stageId: "2" } }));
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "deal:fetch" }));
    await waitFor(() => expect(view.queries.isMutating()).toBe(0));
    expect(within(column("Proposal")).getByText("From daemon")).toBeTruthy();
    // The daemon's next list is the board's again.
    act(() => view.store.setState({ deals: [{ id: "x1", name: "From daemon", stage: "Negotiation", value: 10 }] }));
    expect(await within(column("Negotiation")).findByText("From daemon")).toBeTruthy();
  }, 60_000);

  it("puts the card back when the cloud refuses the move", async () => {
    let tried = false;
    renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`PUT ${CRM}/deals/d2`]: () => {
        tried = true;
        return { status: 500, body: { errors: [{ message: "nope" }] } };
      },
    });
    await screen.findByText("Alpha");
    await moveWithMenu("Alpha", "Proposal");
    expect(cardsIn("Proposal")).toEqual(["Alpha"]);
    await waitFor(() => expect(tried).toBe(true));
    await waitFor(() => expect(cardsIn("Discovery")).toEqual(["Alpha", "Beta"]));
    expect(cardsIn("Proposal")).toEqual([]);
  }, 60_000);

  it("offers no move to the card's own stage, nor to a stage outside the pipeline", async () => {
    renderDeals({ [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } } });
    await screen.findByText("Alpha");
    const trigger = screen.getByRole("button", { name: "Move to stage: Alpha" });
    fireEvent.pointerDown(trigger, { button: 0, pointerType: "mouse" });
    expect((await screen.findByRole("menuitem", { name: "Discovery" })).getAttribute("aria-disabled")).toBe("true");
    expect(screen.queryByRole("menuitem", { name: "Legal Review" })).toBeNull();
  }, 60_000);

  it("shows the error with Retry, and the empty state", async () => {
    let fail = true;
    renderDeals({ [`POST ${CRM}/deals/list`]: () => (fail ? { status: 404 } : { body: { deals: {} } }) });
    expect(await screen.findByText("Failed to load deals", {}, { timeout: 5000 })).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("No deals available")).toBeTruthy();
  }, 60_000);

  it("filters by the search text", async () => {
    renderDeals({ [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } } });
    await screen.findByText("Alpha");
    await userEvent.type(screen.getByRole("searchbox", { name: "Search deals" }), "legal");
    expect(screen.queryByText("Alpha")).toBeNull();
    expect(screen.getByText("Gamma")).toBeTruthy();
    await userEvent.type(screen.getByRole("searchbox", { name: "Search deals" }), "zzz");
    expect(screen.getByText("No matching deals")).toBeTruthy();
  }, 60_000);
});

describe("creating a deal", () => {
  it("requires every field and sends the owner as a number with the fixed members, its choices staying controlled", async () => {
    const sent = recordTelemetry();
    const warned = vi.spyOn(console, "warn");
    const view = renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`GET ${CRM}/members`]: { body: { members: [{ personId: 7, name: "Sam" }] } },
      "GET /v1/acme/members": { body: { members: [] } },
      [`POST ${CRM}/profile-lists/accounts`]: { body: { accounts: [{ id: "a9", columns: { account: { account: "Zenith" } } }] } },
      [`POST ${CRM}/deals`]: { body: { id: "d-new" } },
    });
    await screen.findByText("Alpha");
    fireEvent.click(screen.getByRole("button", { name: "Add deal" }));
    const drawer = await screen.findByRole("dialog", { name: "Create Deal" });
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    for (const m of ["Deal name is required", "Stage is required", "Amount is required", "Owner is required", "Type is required", "Priority is required", "Account is required"]) {
      expect(await within(drawer).findByText(m)).toBeTruthy();
    }
    await userEvent.type(within(drawer).getByLabelText(/^Deal Name/), " Omega ");
    await userEvent.type(within(drawer).getByLabelText(/^Amount/), "1200");
    const choose = async (label: RegExp, option: string) => {
      fireEvent.click(within(drawer).getByRole("combobox", { name: label }));
      fireEvent.click(await screen.findByRole("option", { name: option }));
    };
    await choose(/^Stage/, "Proposal");
    await waitFor(() => expect(view.requests.some((r) => r.path === `${CRM}/members`)).toBe(true));
    await choose(/^Owner/, "Sam");
    await choose(/^Type/, "Upsell");
    await choose(/^Priority/, "High");
    await choose(/^Account/, "Zenith");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(view.requests.find((r) => r.method === "POST" && r.path === `${CRM}/deals`)!.body).toEqual({
      attributesValues: { name: "Omega", stageId: "2", amount: "1200", ownerId: 7, type: "upsell", accountId: "a9", priority: "high", currency: "USD", tags: [] },
    });
    expect(view.daemon!.sent).toContainEqual({ type: "deal:fetch" });
    expect(sent).toContainEqual({ event: "Deal created", properties: { dealId: "d-new", source: "manual" } });
    expect(warned.mock.calls.map((c) => String(c[0])).filter((m) => m.includes("uncontrolled"))).toEqual([]);
  }, 60_000);
});

describe("the deal drawer's account choice", () => {
  it("loads the next page when the list's end comes into view, and searches the trimmed text", async () => {
    const page = (n: number, size: number) => Array.from({ length: size }, (_, i) => ({ id: `a${n}-${i}`, columns: { account: { account: `Account ${n}-${i}` } } }));
    const view = renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`POST ${CRM}/profile-lists/accounts`]: (r) => {
        const q = new URLSearchParams(r.search);
        if (q.get("searchTerm")) return { body: { accounts: [{ id: "z1", columns: { account: { account: "Zenith" } } }], total: 1 } };
        return { body: { accounts: q.get("pageNumber") === "1" ? page(1, 20) : page(2, 5), total: 25 } };
      },
    });
    await screen.findByText("Alpha");
    fireEvent.click(screen.getByRole("button", { name: "Add deal" }));
    const drawer = await screen.findByRole("dialog", { name: "Create Deal" });
    const accountLists = () => view.requests.filter((r) => r.path === `${CRM}/profile-lists/accounts`).map((r) => Object.fromEntries(new URLSearchParams(r.search)));
    await waitFor(() => expect(accountLists()).toHaveLength(1));
    expect(accountLists()[0]).toMatchObject({ pageNumber: "1", perPage: "20", order: "asc" });
    fireEvent.click(within(drawer).getByRole("combobox", { name: /^Account/ }));
    // jsdom lays nothing out, so the open list counts as scrolled to its end.
    fireEvent.click(await screen.findByRole("option", { name: "Account 2-4" }));
    expect(accountLists().map((q) => q.pageNumber)).toEqual(["1", "2"]);
    // 25 of 25 loaded: no third page, however often the end shows.
    fireEvent.click(within(drawer).getByRole("combobox", { name: /^Account/ }));
    await screen.findByRole("option", { name: "Account 1-0" });
    await new Promise((r) => requestAnimationFrame(r));
    expect(accountLists()).toHaveLength(2);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    await userEvent.type(within(drawer).getByRole("searchbox", { name: /account/i }), "  zen ");
    await waitFor(() => expect(accountLists().some((q) => q.searchTerm === "zen")).toBe(true));
  }, 60_000);
});

describe("a deal's page", () => {
  it("shows the deal and changes its stage from the stage bar", async () => {
    let put: unknown;
    renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`GET ${CRM}/deals/d1`]: { body: { deal: { ...DEALS.d1, priority: "urgent", type: "renewal" } } },
      [`PUT ${CRM}/deals/d1`]: (r) => ((put = r.body), { body: {} }),
    });
    fireEvent.click(await screen.findByText("Beta"));
    expect(await screen.findByRole("heading", { name: "Beta" })).toBeTruthy();
    expect(await screen.findByText("Urgent")).toBeTruthy();
    expect(screen.getByText("Renewal")).toBeTruthy();
    fireEvent.click(screen.getByRole("radio", { name: "Proposal" }));
    await waitFor(() => expect(put).toEqual({ attributesValues: { stageId: "2" } }));
  }, 60_000);

  it("completes a task from its Tasks tab and keeps it completed once the list is asked again", async () => {
    let status = "incomplete";
    const puts: unknown[] = [];
    const asked: unknown[] = [];
    renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`GET ${CRM}/deals/d1`]: { body: { deal: DEALS.d1 } },
      [`POST ${CRM}/tasks/list`]: (r) => {
        asked.push((r.body as { filter: unknown }).filter);
        return { body: { tasks: { t9: { "task-title": { value: "Send terms" }, "task-status": { value: status } } } } };
      },
      [`PUT ${CRM}/tasks`]: (r) => {
        puts.push(r.body);
        status = "completed";
        return { body: {} };
      },
    });
    fireEvent.click(await screen.findByText("Beta"));
    await userEvent.click(await screen.findByRole("tab", { name: "Tasks" }));
    const box = await screen.findByRole("checkbox", { name: "Mark Send terms complete" });
    expect(asked[0]).toEqual({ $and: [{ dealId: { $eq: "d1" } }] });
    fireEvent.click(box);
    // Shown at once, before the cloud has answered.
    expect(screen.getByRole("checkbox", { name: "Mark Send terms open" }).getAttribute("aria-checked")).toBe("true");
    await waitFor(() => expect(puts).toEqual([{ ids: ["t9"], status: "completed" }]));
    // The deal's tasks are asked again, and the answer keeps it completed.
    await waitFor(() => expect(asked.length).toBeGreaterThan(1));
    expect(await screen.findByRole("checkbox", { name: "Mark Send terms open" })).toBeTruthy();
  }, 60_000);
});

describe("a deal's tabs", () => {
  const tabs = [
    {
      tab: "Activity",
      route: `POST ${CRM}/deals/d1/activity`,
      body: { days: [{ date: "2026-03-04", users: [{ id: "u1", name: "Ann", events: [{ eventTitle: "Opened the quote", timestamp: "2026-03-04T10:00:00Z" }] }] }] },
      shows: /Opened the quote/,
    },
    { tab: "Users", route: `POST ${CRM}/profile-lists/users`, body: { profiles: [{ id: "u1", profiles: [{ id: "u1", name: "Ann" }], columns: {} }], total: 1 }, shows: "Ann" },
    { tab: "Tasks", route: `POST ${CRM}/tasks/list`, body: { tasks: { t1: { "task-title": "Send terms" } } }, shows: "Send terms" },
  ];

  it.each(tabs)("the $tab tab shows its failure with Retry when its query fails, and Retry asks again", async ({ tab, route, body, shows }) => {
    let fail = true;
    const sent = recordTelemetry();
    renderDeals({
      [`POST ${CRM}/deals/list`]: { body: { deals: DEALS } },
      [`GET ${CRM}/deals/d1`]: { body: { deal: DEALS.d1 } },
      [route]: () => (fail ? { status: 500 } : { body }),
    });
    fireEvent.click(await screen.findByText("Beta"));
    await expectTabFailureThenRetry(tab, shows, () => {
      fail = false;
    });
    expect(sent.filter((m) => m.event === "View changed").at(-1)?.properties).toEqual({ screen: "deal", view: tab.toLowerCase(), path: "/deals/d1" });
  }, 90_000);
});

describe("the deal board's own words", () => {
  it("names a deal without a name in the page's language", async () => {
    renderScreen(<DealsScreen />, {
      path: "/deals",
      cloud: crmCloud({ [`POST ${CRM}/deals/list`]: { body: { deals: { d1: { stageId: { name: "Discovery" } } } } } }, { pipeline: PIPELINE }),
      app: { connected: true },
      i18n: await germanTexts(),
    });
    expect(await screen.findByText("Unbenannter Deal")).toBeTruthy();
    expect(screen.queryByText("Untitled Deal")).toBeNull();
  }, 60_000);
});
