// The deals, tasks, contacts and accounts paths of a project, answered from its seeded CRM.
// `rest` is what follows /v1/<org>/projects/<project>/.

import type { Answer } from "../routes.js";
import type { Json } from "../world.js";
import { matches } from "./filter.js";
import { contactInsight } from "./insights.js";
import { seedCrm, type CrmState } from "./seed.js";

const byProject = new WeakMap<Json, CrmState>();
export function crmOf(project: Json, longLists = 0): CrmState {
  let s = byProject.get(project);
  if (!s) {
    byProject.set(project, (s = seedCrm()));
    addOverdueTasks(s, longLists);
  }
  return s;
}

// The long-list figures' tasks: all overdue and open, answered at once rather than 50 a search.
function addOverdueTasks(s: CrmState, n: number) {
  const due = Date.now() - 3 * 86_400_000;
  for (let i = 1; i <= n; i++) {
    const c = s.contacts[i % s.contacts.length]!;
    s.tasks.set(`long-${i}`, {
      "task-title": { value: `Long task ${i}` },
      "task-type": { value: ["email", "call", "linkedin", "custom"][i % 4] },
      "task-status": { value: "incomplete" },
      "due-to": { value: new Date(due).toISOString(), timestamp: due },
      dueDate: due,
      priority: { value: ["high", "medium", "low"][i % 3] },
      "associated-user": { value: c.name, id: c.id, email: c.email },
      masterId: c.id,
    });
  }
  s.longLists = n > 0;
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const ok = (body: unknown): Answer => ({ status: 200, body });
const bad = (message: string): Answer => ({ status: 400, body: { errors: [{ message }] } });
const valueOf = (v: unknown) => (isObject(v) ? v.value : v);
const text = (v: unknown) => (v === null || v === undefined ? "" : String(valueOf(v)));
const DOMAIN = /^(?=.{1,253}$)([a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,}$/;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

function page<T>(list: T[], query: URLSearchParams): { items: T[]; total: number } {
  const perPage = Math.max(1, Math.min(200, Number(query.get("perPage") ?? 20) || 20));
  const pageNumber = Math.max(1, Number(query.get("pageNumber") ?? 1) || 1);
  return { items: list.slice((pageNumber - 1) * perPage, pageNumber * perPage), total: list.length };
}
const searched = (query: URLSearchParams) => (query.get("searchTerm") ?? "").trim().toLowerCase();
const attrColumns = (body: unknown) => (isObject(body) && Array.isArray(body.columns) ? body.columns.filter(isObject) : []);
const aliases = (body: unknown) => new Set(attrColumns(body).filter((c) => c.type === "attribute").map((c) => String(c.alias)));

function accountRow(s: CrmState, a: Json, body: unknown): Json {
  const wanted = aliases(body);
  const users = s.contacts.filter((c) => c.accountId === a.id).length;
  const columns: Json = { account: { account: a.name, accountPictureUrl: null }, last_seen: a.last_seen, intent_level: a.intent, users_count: `[${users}]` };
  if (wanted.has("Account domain")) columns["Account domain"] = a.domain;
  if (wanted.has("Account owner")) columns["Account owner"] = { Owner: a.ownerName };
  return { id: a.id, profiles: [{ id: a.id, name: a.name, domain: a.domain, industry: a.industry, dealValue: a.dealValue, ownerName: a.ownerName }], columns };
}

function contactRow(s: CrmState, c: Json, body: unknown): Json {
  const wanted = aliases(body);
  const a = s.accounts.find((x) => x.id === c.accountId);
  const columns: Json = { user: c.name, account: a ? { accountId: a.id, account: a.name, accountDomain: a.domain } : null, last_seen: c.last_seen, total_events: c.total_events };
  if (wanted.has("Email")) columns.Email = c.email;
  if (wanted.has("Job title")) columns["Job title"] = c.job_title;
  if (wanted.has("Phone number")) columns["Phone number"] = c.phone;
  return { id: c.id, profiles: [{ id: c.id, name: c.name, email: c.email }], columns };
}

function taskRead(t: Json, field: string): unknown {
  if (field === "status") return ["completed", "skipped"].includes(text(t["task-status"])) ? text(t["task-status"]) : "incomplete";
  if (field === "users") return t.masterId;
  return t[field];
}

export function crmRoute(project: Json, members: Json[], method: string, rest: string[], body: unknown, query: URLSearchParams, longLists = 0): Answer | null {
  const s = crmOf(project, longLists);
  const [a, , c] = rest;
  // "details/accounts/<id>/overview" names its record third; the others second.
  const named = a === "details" ? 3 : 2;
  const shape = rest.map((p, i) => (i === named - 1 && !(a !== "details" && /^(list|create)$/.test(p)) && !(a === "profile-lists") ? ":id" : i >= named ? "*" : p));
  const key = `${method} ${shape.slice(0, Math.min(shape.length, named + 1)).join("/")}`;
  const id = rest[named - 1];
  switch (key) {
    case "GET members":
      return ok({ members: [...s.members, ...members.filter((m) => typeof m.personId === "number")] });
    case "GET attribute-columns":
      return ok({
        accountAttributes: [
          { fieldPath: "domain", attributeId: 11 },
          { fieldPath: "corvane_account_owner", attributeId: 12 },
        ],
        userAttributes: [
          { fieldPath: "email", attributeId: 21 },
          { fieldPath: "job_title", attributeId: 22 },
          { fieldPath: "phone", attributeId: 23 },
        ],
      });
    case "POST profile-lists/accounts": {
      const q = searched(query);
      const list = s.accounts.filter((x) => !q || `${x.name} ${x.domain}`.toLowerCase().includes(q));
      if (query.get("order") === "asc") list.sort((x, y) => String(x.name).localeCompare(String(y.name)));
      const { items, total } = page(list, query);
      return ok({ accounts: items.map((x) => accountRow(s, x, body)), total });
    }
    case "POST profile-lists/users": {
      const q = searched(query);
      const account = query.get("accountId");
      const list = s.contacts.filter((x) => (!q || `${x.name} ${x.email}`.toLowerCase().includes(q)) && (!account || x.accountId === account));
      const { items, total } = page(list, query);
      return ok({ profiles: items.map((x) => contactRow(s, x, body)), total });
    }
    case "POST accounts/create": {
      if (!isObject(body) || typeof body.account_name !== "string" || !body.account_name.trim()) return bad("account_name is required");
      if (typeof body.account_domain !== "string" || !DOMAIN.test(body.account_domain)) return bad("account_domain is not a valid domain");
      const id = `acc-new-${s.nextId++}`;
      s.accounts.unshift({ id, name: body.account_name, domain: body.account_domain, industry: "", ownerName: "", dealValue: "0", last_seen: new Date().toISOString(), intent: "" });
      return { status: 201, body: { id } };
    }
    case "POST users/create": {
      if (!isObject(body) || typeof body.name !== "string" || !body.name.trim()) return bad("name is required");
      if (typeof body.email !== "string" || !EMAIL.test(body.email)) return bad("email is not valid");
      const id = String(90_000 + s.nextId++);
      s.contacts.unshift({ id, name: body.name, email: body.email, phone: body.phone_number ?? "", job_title: body.job_title ?? "", accountId: null, last_seen: "", total_events: "0" });
      return { status: 201, body: { id } };
    }
    case "POST deals/list": {
      const filter = isObject(body) ? body.filter : undefined;
      const list = [...s.deals.entries()].filter(([, d]) => matches(filter, d, (r, f) => text(r[f])));
      const perPage = isObject(body) && typeof body.perPage === "number" ? body.perPage : 50;
      return ok({ deals: Object.fromEntries(list.slice(0, perPage)), total: list.length });
    }
    case "POST deals": {
      const v = isObject(body) && isObject(body.attributesValues) ? body.attributesValues : null;
      if (!v || typeof v.name !== "string" || !v.name.trim()) return bad("attributesValues.name is required");
      if (typeof v.ownerId !== "number") return bad("ownerId must be a number");
      const id = `deal-new-${s.nextId++}`;
      const stages = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"];
      const account = s.accounts.find((x) => x.id === v.accountId);
      const owner = s.members.find((m) => m.personId === v.ownerId);
      s.deals.set(id, {
        id: { value: id },
        name: { value: v.name },
        stageId: { value: String(v.stageId), name: stages[Number(v.stageId) - 1] ?? String(v.stageId) },
        amount: { value: String(v.amount) },
        accountId: { value: String(v.accountId ?? ""), name: account?.name ?? "" },
        createDate: { value: new Date().toDateString(), localMillis: Date.now() },
        closeDate: { value: "" },
        ownerId: { value: String(v.ownerId), name: owner?.name ?? "" },
        priority: { value: v.priority },
        type: { value: v.type },
        tags: "[]",
      });
      return { status: 201, body: { id } };
    }
    case "GET deals/:id": {
      const d = s.deals.get(id!);
      return d ? ok({ deal: d }) : { status: 404, body: { errors: [{ message: "No such deal" }] } };
    }
    case "PUT deals/:id": {
      const d = s.deals.get(id!);
      if (!d) return { status: 404, body: { errors: [{ message: "No such deal" }] } };
      const v = isObject(body) && isObject(body.attributesValues) ? body.attributesValues : null;
      if (!v) return bad("attributesValues is required");
      if (v.stageId !== undefined) {
        const stages = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"];
        d.stageId = { value: String(v.stageId), name: stages[Number(v.stageId) - 1] ?? String(v.stageId) };
      }
      return ok({ deal: d });
    }
    case "POST details/users/:id/*":
    case "POST users/:id/*":
    case "GET details/users/:id/*": {
      const u = s.contacts.find((x) => x.id === id);
      if (!u) return { status: 404, body: { errors: [{ message: "No such user" }] } };
      const insight = contactInsight(u, rest[named] ?? "", query);
      if (insight) return ok(insight);
      if (method === "POST") return ok({ days: [] });
      return ok({ identifier: u.id, accountId: u.accountId, attributes: { name: u.name, email: u.email, "Phone number": u.phone, job_title: u.job_title } });
    }
    case "POST deals/:id/*":
    case "POST details/accounts/:id/*":
      return ok({ days: [] });
    case "GET details/accounts/:id/*": {
      const acc = s.accounts.find((x) => x.id === id);
      if (!acc) return { status: 404, body: { errors: [{ message: "No such account" }] } };
      return ok({ identifier: acc.id, attributes: { "Account name": acc.name, domain: acc.domain, industry: acc.industry, "Account owner": acc.ownerName }, users: s.contacts.filter((x) => x.accountId === acc.id).length, intentLevel: acc.intent, totalEvents: 120 });
    }
    case "POST tasks/list": {
      const filter = isObject(body) ? body.filter : undefined;
      const list = [...s.tasks.entries()].filter(([, t]) => matches(filter, t, taskRead));
      return ok({ tasks: Object.fromEntries(s.longLists ? list : list.slice(0, 50)), total: list.length });
    }
    case "PUT tasks": {
      if (!isObject(body) || !Array.isArray(body.ids) || !["completed", "skipped", "incomplete"].includes(String(body.status))) return bad("ids and status are required");
      for (const id of body.ids) {
        const t = s.tasks.get(String(id));
        if (t) t["task-status"] = { value: body.status };
      }
      return ok({ updated: body.ids.length });
    }
    case "POST tasks": {
      if (!isObject(body) || typeof body.title !== "string" || !body.title.trim()) return bad("title is required");
      if (typeof body.assignedTo !== "number" || typeof body.dueTo !== "number") return bad("assignedTo and dueTo must be numbers");
      const id = `task-new-${s.nextId++}`;
      const assignee = s.members.find((m) => m.personId === body.assignedTo);
      const contact = s.contacts.find((x) => String(x.id) === String(body.masterId));
      s.tasks.set(id, {
        "task-title": { value: body.title },
        "task-type": { value: body.taskType },
        "task-status": { value: "incomplete" },
        "due-to": { value: new Date(body.dueTo).toISOString(), timestamp: body.dueTo },
        dueDate: body.dueTo,
        priority: { value: body.priority },
        "assigned-to": { value: String(body.assignedTo), name: assignee?.name ?? "", id: String(body.assignedTo) },
        "associated-user": contact ? { value: contact.name, id: contact.id } : { value: "" },
        masterId: contact?.id ?? null,
        dealId: body.dealId ?? null,
        description: body.notes ?? "",
      });
      return { status: 201, body: { id } };
    }
    case "GET tasks/:id/*": {
      const b = id;
      const t = s.tasks.get(b!);
      if (!t || c !== "details") return ok({});
      const deal = t.dealId ? s.deals.get(String(t.dealId)) : undefined;
      const contact = s.contacts.find((x) => x.id === t.masterId);
      return ok({
        content: { title: text(t["task-title"]), description: t.description },
        name: contact?.name ?? "",
        type: text(t["task-type"]),
        status: text(t["task-status"]),
        priority: text(t.priority),
        dueDate: t.dueDate,
        masterId: contact?.id ?? "0",
        accountId: contact?.accountId ?? "0",
        company: s.accounts.find((x) => x.id === contact?.accountId)?.name ?? "",
        userAttributes: { email: contact?.email ?? "" },
        deal: deal ? { id: t.dealId, name: text(deal.name) } : null,
        assignee: { id: text(t["assigned-to"]), name: (t["assigned-to"] as Json).name },
      });
    }
  }
  return null;
}
