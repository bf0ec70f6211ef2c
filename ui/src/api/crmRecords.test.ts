import { beforeAll, describe, expect, it } from "vitest";
import { accountColumns, accountFromOverview, accountFromRow, contactFromRow, groupContacts, intentOf, roleLabel } from "./accountRecords";
import { countOf, hasNextPage, listUnder, moneyOf, textOf } from "./crmValues";
import { boardColumns, daysSinceActivity, sortDeals, type DealSort, readCreateDate, withoutMeridiem, dealFromRecord, DEFAULT_PIPELINE, pipelineOf, pipelineSettings, stageMove, type DealSummary } from "./dealRecords";
import { bucketFilter, dueGroupOf, dueTo, joinBuckets, taskFromDetail, taskFromRow, taskList, taskSections, TIME_CHOICES, toggledStatus, wireStatus, type TaskFilter, type TaskItem, type TaskOrder } from "./taskRecords";
import { configureFormatters, validDomain } from "../lib/format";
import { nested } from "../test/nested";

beforeAll(() => configureFormatters(() => ({ locale: "en-US" })));

describe("a deal's creation date", () => {
  it.each([
    ["Mar 4, 2026 14:05", "Mar 4, 2026 14:05"],
    ["Mar 4, 2026 2:05 PM", "Mar 4, 2026 2:05"],
    ["Mar 4, 2026 2:05pm  ", "Mar 4, 2026 2:05"],
    [`Mar 4, 2026 2:05 am${" ".repeat(80_000)}`, "Mar 4, 2026 2:05"],
    [`Mar 4, 2026 2:05${" ".repeat(80_000)}x`, `Mar 4, 2026 2:05${" ".repeat(80_000)}x`],
    ["PM", ""],
  ])("%j without its AM/PM", (text, want) => expect(withoutMeridiem(text)).toBe(want));

  it("reads as local time, a trailing AM/PM dropped", () => {
    expect(readCreateDate("Mar 4, 2026 14:05 PM")).toBe(new Date(2026, 2, 4, 14, 5).getTime());
    expect(readCreateDate(`Mar 4, 2026 14:05${" ".repeat(80_000)}`)).toBe(new Date(2026, 2, 4, 14, 5).getTime());
    expect(readCreateDate("yesterday")).toBeNull();
  });
});

describe("attribute values", () => {
  it.each([
    ["text", "a", "a"],
    ["number", 12, "12"],
    ["boolean", true, "true"],
    ["list", ["a", { value: "b" }], "a, b"],
    ["{value}", { value: "v", name: "n" }, "v"],
    ["{name}", { name: "n" }, "n"],
    ["{label}", { label: "l" }, "l"],
    ["{title}", { title: "t" }, "t"],
    ["nothing", null, ""],
    ["a value nested 20,000 deep", nested(20_000, (v) => ({ value: v })), ""],
    ["a list nested 20,000 deep", nested(20_000, (v) => [v]), ""],
    ["a value nested a few deep", nested(3, (v) => ({ value: v })), "deep"],
  ])("%s", (_, v, want) => expect(textOf(v)).toBe(want));

  it.each([
    ["[12]", 12],
    ["12", 12],
    [{ value: "[3]" }, 3],
    ["twelve", 0],
    [undefined, 0],
  ])("count %j", (v, want) => expect(countOf(v)).toBe(want));

  it.each([
    ["$12,500", 12500],
    ["12500.5", 12500.5],
    ["", 0],
  ])("money %j", (v, want) => expect(moneyOf(v)).toBe(want));

  it.each([
    [[1], ["profiles"], [1]],
    [{ data: { a: 1, b: 2 } }, ["accounts", "data"], [1, 2]],
    [{ other: [1] }, ["accounts"], []],
  ])("list under %j", (data, names, want) => expect(listUnder(data, names)).toEqual(want));

  it.each([
    [20, 40, 20, 20, true],
    [40, 40, 20, 20, false],
    [20, 0, 20, 20, true],
    [19, 0, 19, 20, false],
  ])("next page: loaded %d of %d, last page %d → %s", (loaded, total, last, per, want) => expect(hasNextPage(loaded, total, last, per)).toBe(want));
});

describe("accounts", () => {
  it.each([
    ["rising", "High"],
    ["good", "High"],
    ["declining", "Low"],
    ["critical", "Low"],
    ["high", "High"],
    ["sideways", "Medium"],
    [undefined, "Medium"],
  ])("intent %j → %s", (v, want) => expect(intentOf(v)).toBe(want));

  it.each([
    ["row id first", { id: "r1", profiles: [{ id: "p1" }] }, { id: "r1" }],
    ["profile id", { profiles: [{ id: "p1" }] }, { id: "p1" }],
    ["index", {}, { id: "account-3", placeholderId: true }],
    ["an id of its own", { id: "r1" }, { placeholderId: false }],
    ["name from the profile", { profiles: [{ name: "Acme" }], columns: { account: { account: "Other" } } }, { name: "Acme" }],
    ["name from the account column", { columns: { account: { account: "Other" } } }, { name: "Other" }],
    // The screen shows its own words for a missing name.
    ["no name", {}, { name: "" }],
    ["logo from the column", { columns: { account: { accountPictureUrl: "a.png" } } }, { logo: "a.png" }],
    ["logo from the attribute", { columns: { "Account picture url": "b.png" } }, { logo: "b.png" }],
    ["domain attribute", { columns: { "Account domain": "acme.io" } }, { domain: "acme.io" }],
    ["owner from the profile", { profiles: [{ ownerName: "Ann" }] }, { owner: { name: "Ann" } }],
    ["owner inside the attribute", { columns: { "Account owner": { label: "Bo" } } }, { owner: { name: "Bo" } }],
    ["users count in brackets", { columns: { users_count: "[12]" } }, { usersCount: 12 }],
    ["intent from the column", { columns: { intent_level: "declining" }, profiles: [{ intentTrend: "High" }] }, { intentTrend: "Low" }],
    ["intent from the profile", { profiles: [{ intentTrend: "rising" }] }, { intentTrend: "High" }],
    ["deal value", { profiles: [{ dealValue: "$1,200" }] }, { dealValue: 1200 }],
    ["last seen from the columns", { columns: { last_seen: "2 days ago" } }, { lastSeen: "2 days ago" }],
  ])("%s", (_, row, want) => expect(accountFromRow(row, 3)).toMatchObject(want));

  it("columns: the base ones, then the attributes the project lists", () => {
    const cols = accountColumns({ accountAttributes: [{ fieldPath: "domain", attributeId: 7 }], userAttributes: [{ fieldPath: "logo", attributeId: 9 }] });
    expect(cols).toEqual([
      { type: "account" },
      { type: "last_seen" },
      { type: "intent_level" },
      { type: "users_count" },
      { type: "attribute", attributeId: 7, alias: "Account domain", attributeType: "account", fieldPath: "domain" },
    ]);
  });

  it("detail: overview attributes over the cached entry", () => {
    const cached = accountFromRow({ id: "a1", profiles: [{ name: "Cached", ownerName: "Ann" }] }, 0);
    expect(accountFromOverview({ attributes: { company: "Over" }, users: "[4]", intentLevel: "rising" }, cached, "a1")).toMatchObject({
      id: "a1",
      name: "Over",
      owner: { name: "Ann" },
      usersCount: 4,
      intentTrend: "High",
    });
    expect(accountFromOverview({}, undefined, "x9")).toMatchObject({ id: "x9", name: "x9", owner: { name: "" } });
  });
});

describe("contacts", () => {
  it.each([
    ["profile id first", { id: "r", profiles: [{ id: "p" }] }, { id: "p" }],
    ["name from the columns", { columns: { user: "Cy" }, profiles: [{ name: "P" }] }, { user: "Cy", initials: "CY" }],
    ["no name", {}, { user: "", initials: "?", id: "user-0", placeholderId: true }],
    ["role from the job title", { columns: { "Job title": "CTO" } }, { role: "CTO" }],
    ["email attribute", { columns: { Email: "a@b.io" } }, { email: "a@b.io" }],
    ["real name yes", { columns: { hasRealName: "1" } }, { hasRealName: true }],
    ["real name no", { columns: { hasRealName: "false" } }, { hasRealName: false }],
    ["events", { columns: { total_events: "17" } }, { totalEvents: 17 }],
    ["account from the row", { account: { accountId: 5, accountName: "Acme", accountDomain: "acme.io" } }, { account: { id: "5", name: "Acme", domain: "acme.io" } }],
    ["account name attribute", { columns: { account: { id: "6" }, "Account name": "Beta" } }, { account: { id: "6", name: "Beta" } }],
    ["no account", {}, { account: { id: "account-0", name: "", placeholderId: true } }],
  ])("%s", (_, row, want) => expect(contactFromRow(row, 0)).toMatchObject(want));

  it("groups by account in order of appearance; blank names and missing ids under no account", () => {
    const rows = [
      { id: "1", account: { id: "a", name: "A" } },
      { id: "2", account: { id: "b", name: " " } },
      { id: "3", account: { id: "a", name: "A" } },
      { id: "4" },
      { id: "5" },
    ].map((r, i) => contactFromRow({ profiles: [{ id: r.id }], account: r.account }, i));
    expect(groupContacts(rows).map((g) => [g.id, g.name, g.contacts.map((c) => c.id)])).toEqual([
      ["a", "A", ["1", "3"]],
      ["b", "", ["2"]],
      ["", "", ["4", "5"]],
    ]);
  });

  it.each([
    ["champion", "list", "champion"],
    ["detractor", "list", "detractor"],
    ["detractor", "detail", null],
    ["decision-maker", "detail", "decisionMaker"],
    ["influencer", "list", null],
    ["CFO", "detail", null],
  ] as const)("role %s in the %s", (role, where, want) => expect(roleLabel(role, where)).toBe(want));

  it.each([
    ["Acme.IO", "acme.io"],
    ["sub.acme.co", "sub.acme.co"],
    ["acme", null],
    ["-acme.io", null],
    ["acme.i0", null],
    [" acme.io", null],
  ])("domain %j", (v, want) => expect(validDomain(v)).toBe(want));
});

const deal = (over: Partial<DealSummary>): DealSummary => ({ ...dealFromRecord("x", {}), ...over });

describe("deals", () => {
  it.each([
    ["name through value", { name: { value: "Big" } }, { name: "Big" }],
    ["no name", {}, { name: "", stage: "Unknown", lastActivity: "Unknown" }],
    ["stage name", { stageId: { value: "2", name: "Proposal" } }, { stage: "Proposal" }],
    ["stage value", { stageId: "Proposal" }, { stage: "Proposal" }],
    ["amount with $ and ,", { amount: { value: "$12,500" } }, { value: 12500 }],
    ["amount bare", { amount: 300 }, { value: 300 }],
    ["amount not a number", { amount: { value: "soon" } }, { value: null }],
    ["close date cut", { closeDate: { value: "Mar 4, 2026" } }, { closeDate: "Mar 4" }],
    ["created from localMillis", { createDate: { value: "Mar 4, 2026 10:00", localMillis: 5 } }, { createdAtMs: 5 }],
    ["created from text", { createDate: { value: "Mar 4, 2026 10:00 AM" } }, { createdAtMs: new Date(2026, 2, 4, 10, 0).getTime() }],
    ["priority known", { priority: { value: "Urgent" } }, { dealPriority: "urgent" }],
    ["priority unknown", { priority: "asap" }, { dealPriority: null }],
    ["type", { type: "cross_sell" }, { dealType: "cross_sell" }],
    ["tags JSON", { tags: '["a","b"]' }, { tags: ["a", "b"] }],
    ["tags split", { tags: "a, b" }, { tags: ["a", "b"] }],
    ["one tag", { tags: "a" }, { tags: ["a"] }],
    ["account", { accountId: { value: "7", name: "Acme" } }, { accountId: "7", accountName: "Acme" }],
  ])("%s", (_, r, want) => expect(dealFromRecord("x", r)).toMatchObject(want));

  it("pipeline: keys in numeric order, the default when empty", () => {
    expect(pipelineOf({ dealPipelineSettings: { stages: { "10": { name: "Ten" }, "2": { name: "Two" } } } })).toEqual([
      { id: "2", name: "Two" },
      { id: "10", name: "Ten" },
    ]);
    expect(pipelineOf({ dealPipelineSettings: { stages: {} } })).toEqual(DEFAULT_PIPELINE);
    expect(pipelineOf(undefined)).toHaveLength(5);
    expect(pipelineSettings(["B", "A"])).toEqual({ stages: { "1": { name: "B" }, "2": { name: "A" } } });
  });

  it("board: pipeline columns, then other stages by name, then Unassigned; deals oldest first", () => {
    const pipeline = [
      { id: "1", name: "Discovery" },
      { id: "2", name: "Proposal" },
    ];
    const deals = [
      deal({ id: "a", name: "A", stage: "Zeta", value: 5 }),
      deal({ id: "b", name: "B", stage: "Discovery", createdAtMs: 20, value: 10 }),
      deal({ id: "c", name: "C", stage: "Discovery", createdAtMs: 10, value: null }),
      deal({ id: "d", name: "D", stage: "" }),
      deal({ id: "e", name: "E", stage: "Alpha" }),
    ];
    const cols = boardColumns(deals, pipeline);
    expect(cols.map((c) => [c.stage, c.deals.map((d) => d.id), c.totalValue])).toEqual([
      ["Discovery", ["c", "b"], 10],
      ["Proposal", [], 0],
      ["Alpha", ["e"], 0],
      ["Zeta", ["a"], 5],
      ["Unassigned", ["d"], 0],
    ]);
    expect(stageMove(deals[1], cols[0])).toBeNull();
    expect(stageMove(deals[1], cols[1])).toEqual({ stageId: "2" });
    expect(stageMove(deals[1], cols[2])).toBeNull();
  });
});

describe("tasks", () => {
  // Wednesday 17 December 2026, 10:00 local time.
  const now = new Date(2026, 11, 17, 10, 0).getTime();
  it.each([
    ["yesterday 23:00", new Date(2026, 11, 16, 23, 0).getTime(), "overdue"],
    ["today 00:00", new Date(2026, 11, 17, 0, 0).getTime(), "today"],
    ["tomorrow 00:00", new Date(2026, 11, 18, 0, 0).getTime(), "upcoming"],
    ["'2 days ago'", "2 days ago", "overdue"],
    ["'yesterday'", "yesterday", "overdue"],
    ["'today'", "today", "today"],
    ["'someday'", "someday", "upcoming"],
    ["none", null, "upcoming"],
  ])("due %s", (_, due, group) => expect(dueGroupOf(due, now).group).toBe(group));

  it("a text due is its own label", () => expect(dueGroupOf("2 days ago", now).label).toBe("2 days ago"));

  it.each([
    ["today", undefined, new Date(2026, 11, 17, 23, 59, 59, 999)],
    ["1_day", "09:30", new Date(2026, 11, 18, 9, 30)],
    ["3_days", undefined, new Date(2026, 11, 20, 23, 59, 59, 999)],
    ["5_days", "00:00", new Date(2026, 11, 22, 0, 0)],
    ["1_bday", undefined, new Date(2026, 11, 18, 23, 59, 59, 999)],
    ["3_bday", undefined, new Date(2026, 11, 22, 23, 59, 59, 999)],
    ["5_bday", "14:00", new Date(2026, 11, 24, 14, 0)],
    ["other", undefined, new Date(2026, 11, 17, 23, 59, 59, 999)],
  ])("dueTo %s at %s", (choice, time, want) => expect(dueTo(choice, time, now)).toBe(want.getTime()));

  it("business-day due dates skip the weekend rather than count calendar days: one business day after a Friday is the Monday", () => {
    const friday = new Date(2026, 11, 18, 12, 0).getTime();
    expect(new Date(dueTo("1_bday", undefined, friday)).getDay()).toBe(1);
    expect(new Date(dueTo("1_day", undefined, friday)).getDay()).toBe(6);
  });

  it("times: every half hour in 12-hour labels", () => {
    expect(TIME_CHOICES).toHaveLength(48);
    expect(TIME_CHOICES[0]).toEqual({ value: "00:00", label: "12:00 AM" });
    expect(TIME_CHOICES[25]).toEqual({ value: "12:30", label: "12:30 PM" });
    expect(TIME_CHOICES[47]).toEqual({ value: "23:30", label: "11:30 PM" });
  });

  it.each([
    ["completed", "open", "incomplete"],
    ["skipped", "open", "incomplete"],
    ["open", "completed", "completed"],
  ] as const)("toggle %s → %s (sent %s)", (from, to, sent) => {
    expect(toggledStatus(from)).toBe(to);
    expect(wireStatus(toggledStatus(from))).toBe(sent);
  });

  it.each([
    ["title through value", { "task-title": { value: "Call Ann" } }, { title: "Call Ann" }],
    ["no title", {}, { title: "", createdAtLabel: "", type: "custom", status: "open", priority: "medium" }],
    ["type, status, priority", { "task-type": "Email", "task-status": { name: "skipped" }, priority: "HIGH" }, { type: "email", status: "skipped", priority: "high" }],
    ["tags split", { tags: "a, b" }, { tags: ["a", "b"] }],
    ["notes one text", { "task-notes": "n" }, { notes: ["n"] }],
    ["context fallback", { "task-context": "ctx" }, { context: "ctx" }],
    ["due timestamp", { "due-to": { value: "whenever", timestamp: new Date(2026, 11, 16).getTime() } }, { dueGroup: "overdue" }],
    ["due timestamp of digits", { "due-to": { timestamp: String(new Date(2026, 11, 16).getTime()) } }, { dueGroup: "overdue" }],
    ["due timestamp empty: no due", { "due-to": { value: "", timestamp: "" } }, { dueGroup: "upcoming", dueLabel: "", dueAt: null }],
    ["due timestamp blank, the value read", { "due-to": { value: "yesterday", timestamp: " " } }, { dueGroup: "overdue", dueLabel: "yesterday" }],
    ["due today: the label is the screen's", { "due-to": { timestamp: new Date(2026, 11, 17, 15, 0).getTime() } }, { dueGroup: "today", dueLabel: "" }],
  ])("row: %s", (_, row, want) => expect(taskFromRow("t", row, now)).toMatchObject(want));

  it("detail: the record's parts, ids of 0 left out, empty is none", () => {
    expect(
      taskFromDetail("t", { content: { title: "T", description: "D" }, name: "Ann", masterId: 0, accountId: "9", company: "Acme", deal: { id: "d1", name: "Big" }, userAttributes: { email: "a@x.io" } }, now),
    ).toMatchObject({ title: "T", description: "D", contact: "Ann", contactId: "", accountId: "9", account: "Acme", dealId: "d1", dealName: "Big", contactEmail: "a@x.io" });
    expect(taskFromDetail("t", {}, now)).toBeNull();
  });

  it("buckets: filters on local day starts", () => {
    const today = new Date(2026, 11, 17).getTime();
    const tomorrow = new Date(2026, 11, 18).getTime();
    expect(bucketFilter("today", now)).toEqual({ $and: [{ dueDate: { $since: today } }, { dueDate: { $before: tomorrow } }, { status: { $eq: "incomplete" } }] });
    expect(bucketFilter("overdue", now)).toEqual({ $and: [{ dueDate: { $before: today } }, { status: { $eq: "incomplete" } }] });
  });

  it("sections: overrides applied, priority then title, open counts", () => {
    const t = (id: string, priority: string, due: number) => taskFromRow(id, { "task-title": id, priority, "due-to": { timestamp: due } }, now);
    const list = joinBuckets([[t("b", "low", now), t("a", "high", now)], [t("a", "high", now), t("c", "medium", now - 2 * 86_400_000)]], new Map([["b", "completed" as const]]));
    const sections = taskSections(list);
    expect(sections.map((s) => [s.group, s.tasks.map((x) => x.id), s.openCount])).toEqual([
      ["overdue", ["c"], 1],
      ["today", ["a", "b"], 1],
    ]);
  });
});

describe("the task model's filters and orders", () => {
  const now = new Date(2026, 11, 17, 10, 0).getTime();
  const task = (id: string, title: string, priority: string, dueGroup: TaskItem["dueGroup"], status: TaskItem["status"], createdAtSort: number): TaskItem => ({
    ...taskFromRow(id, { "task-title": title, priority }, now),
    dueGroup,
    status,
    createdAtSort,
  });
  const tasks = [
    task("a", "Zed follow-up", "high", "upcoming", "open", 3),
    task("b", "Yak intro", "low", "overdue", "open", 4),
    task("c", "Alpha call", "medium", "today", "completed", 1),
    task("d", "Beta mail", "high", "overdue", "skipped", 2),
    task("e", "Gamma demo", "medium", "overdue", "open", 5),
  ];
  it.each<[TaskFilter | undefined, TaskOrder | undefined, string[]]>([
    [undefined, undefined, ["d", "a", "e", "c", "b"]],
    ["all", "priority", ["d", "a", "e", "c", "b"]],
    ["open", "priority", ["a", "e", "b"]],
    ["overdue", "priority", ["d", "e", "b"]],
    ["today", "priority", ["c"]],
    ["upcoming", "priority", ["a"]],
    ["completed", "priority", ["c"]],
    ["all", "name", ["c", "d", "e", "b", "a"]],
    ["all", "due", ["d", "e", "b", "c", "a"]],
    ["all", "recent", ["e", "b", "a", "d", "c"]],
    ["overdue", "name", ["d", "e", "b"]],
  ])("filter %s, order %s", (filter, order, ids) => expect(taskList(tasks, { filter, order }).map((t) => t.id)).toEqual(ids));

  it("searches the words the screen shows for an untitled task", () => {
    const untitled = task("u", "", "low", "today", "open", 1);
    expect(taskList([untitled], { search: "ohne" })).toEqual([]);
    expect(taskList([untitled], { search: "ohne", shown: { untitled: "Ohne Titel", dueToday: "Heute fällig", recently: "Kürzlich" } })).toHaveLength(1);
  });
});

describe("the deal model's sort keys", () => {
  const deal = (id: string, name: string, value: number | null, lastActivity: string, createdAtMs: number | null): DealSummary => ({
    ...dealFromRecord(id, {}),
    name,
    value,
    lastActivity,
    createdAtMs,
  });
  const deals = [
    deal("a", "Cedar", 500, "3 days ago", 30),
    deal("b", "Aspen", 9000, "yesterday", null),
    deal("c", "Birch", null, "today", 10),
    deal("d", "Elm", 700, "Mar 4", 20),
    deal("e", "Dogwood", 9000, "today", 40),
  ];
  it.each<[DealSort, string[]]>([
    ["createDate", ["c", "d", "a", "e", "b"]],
    ["name", ["b", "c", "a", "e", "d"]],
    ["value", ["b", "e", "d", "a", "c"]],
    ["recent", ["e", "c", "b", "a", "d"]],
  ])("%s", (sort, ids) => expect(sortDeals(deals, sort).map((d) => d.id)).toEqual(ids));

  it("attention: most flags and overdue tasks first, then highest value, then name", () => {
    const now = Date.UTC(2026, 11, 17);
    const withAttention = (d: DealSummary, flags: number, overdue: number): DealSummary => ({
      ...d,
      flags: Array.from({ length: flags }, () => "risk"),
      tasks: Array.from({ length: overdue }, () => ({ dueDate: "2026-12-01" })).concat([{ dueDate: "2027-01-01" }]),
    });
    const list = [withAttention(deals[0], 1, 0), withAttention(deals[1], 0, 0), withAttention(deals[2], 0, 2), withAttention(deals[3], 1, 0), withAttention(deals[4], 0, 0)];
    expect(sortDeals(list, "attention", now).map((d) => d.id)).toEqual(["c", "d", "a", "b", "e"]);
  });

  it.each([
    ["today", 0],
    ["Yesterday", 1],
    ["1 day ago", 1],
    ["12 days ago", 12],
    ["Mar 4", null],
    ["Unknown", null],
  ])("days since %j: %s", (text, days) => expect(daysSinceActivity(text)).toBe(days));
});
