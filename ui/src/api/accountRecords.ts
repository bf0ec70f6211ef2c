// Accounts and contacts as the screens show them, read from the profile-list rows and detail
// records with every fallback the cloud's shapes need. Pure: no I/O, no React.

import { initials } from "../lib/format";
import { at, countOf, firstText, isRec, listUnder, moneyOf, textOf, type Rec } from "./crmValues";

export type Intent = "High" | "Medium" | "Low";

export interface AccountSummary {
  id: string;
  name: string;
  logo: string;
  domain: string;
  industry: string;
  size: "Mid-Market";
  owner: { name: string };
  dealValue: number;
  lastSeen: string;
  usersCount: number;
  intentTrend: Intent;
  // The id is made up ("account-{index}"): the row carried none.
  placeholderId: boolean;
}

export interface ContactAccount {
  id: string;
  name: string;
  domain: string;
  pictureUrl: string;
  // The id is made up ("account-{index}"): the contact named no account id.
  placeholderId: boolean;
}

export interface ContactSummary {
  id: string;
  user: string;
  initials: string;
  email: string;
  phone: string;
  linkedinUrl: string;
  pictureUrl: string;
  hasRealName: boolean;
  role: string;
  lastSeen: string;
  totalEvents: number | null;
  account: ContactAccount;
  // The id is made up ("user-{index}"): the row carried none.
  placeholderId: boolean;
}

const HIGH = ["good", "rising", "up", "increasing"];
const LOW = ["critical", "declining", "down", "decreasing"];

export function intentOf(v: unknown): Intent {
  const t = textOf(v).trim().toLowerCase();
  if (t === "high" || HIGH.includes(t)) return "High";
  if (t === "low" || LOW.includes(t)) return "Low";
  return "Medium";
}

// A row is {id, profiles: [P, …], columns: C}; some answers put the profile's members on the row.
const profileOf = (row: Rec): Rec => {
  const list = row.profiles;
  if (Array.isArray(list) && isRec(list[0])) return list[0];
  return isRec(row.profile) ? row.profile : {};
};
const columnsOf = (row: Rec): Rec => (isRec(row.columns) ? row.columns : {});
const idText = (v: unknown) => (typeof v === "string" || typeof v === "number" ? String(v).trim() : "");

export function accountFromRow(row: Rec, index: number): AccountSummary {
  const p = profileOf(row);
  const c = columnsOf(row);
  const account = c.account;
  const ownerColumn = c["Account owner"];
  const owner =
    firstText(p.ownerName, p["Account owner"]) ||
    (isRec(ownerColumn) ? firstText(...["Owner", "owner", "name", "title", "label", "value"].map((k) => ownerColumn[k])) : firstText(ownerColumn));
  const id = idText(row.id) || idText(p.id);
  return {
    id: id || `account-${index}`,
    placeholderId: !id,
    // Empty when the row names none: the screen shows its own words for it.
    name: firstText(p.name, at(account, "account")),
    logo: firstText(p.pictureUrl, at(account, "accountPictureUrl"), c["Account picture url"]),
    domain: firstText(p.domain, c["Account domain"]),
    industry: firstText(p.industry),
    size: "Mid-Market",
    owner: { name: owner },
    dealValue: moneyOf(p.dealValue),
    lastSeen: firstText(p.last_seen, c.last_seen),
    usersCount: countOf(c.users_count),
    intentTrend: intentOf(firstText(c.intent_level) || p.intentTrend),
  };
}

const truthy = (v: unknown) => {
  const t = textOf(v).trim().toLowerCase();
  return t === "true" || t === "1";
};

export function contactFromRow(row: Rec, index: number): ContactSummary {
  const p = profileOf(row);
  const c = columnsOf(row);
  // Empty when the row names none: the screen shows its own words for it.
  const user = firstText(c.user, row.user, p.name, c.name, row.name);
  const accountRec = [row.account, c.account, p.account].find(isRec);
  const accountText = [row.account, c.account, p.account].find((v) => typeof v === "string");
  const a = accountRec ?? {};
  const events = Number.parseInt(textOf(c.total_events), 10);
  const id = idText(p.id) || idText(row.id);
  const accountId = idText(a.accountId) || idText(a.id);
  return {
    id: id || `user-${index}`,
    placeholderId: !id,
    user,
    initials: initials(user),
    email: firstText(row.email, c.email, c.Email, p.email),
    phone: firstText(c["Phone number"], p.phone),
    linkedinUrl: firstText(c["LinkedIn profile"], p.linkedinUrl),
    pictureUrl: firstText(c.avatar, p.pictureUrl),
    hasRealName: truthy(c.hasRealName),
    role: firstText(c.role, row.role, c.job_title, c["Job title"], row.job_title, row.jobTitle, p.jobTitle, p.role),
    lastSeen: firstText(c.last_seen, row.last_seen),
    totalEvents: Number.isFinite(events) ? events : null,
    account: {
      id: accountId || `account-${index}`,
      placeholderId: !accountId,
      name: firstText(a.account, a.accountName, a.name, accountText, c["Account name"]),
      domain: firstText(a.accountDomain, a.domain),
      pictureUrl: firstText(a.accountPictureUrl, at(c.account, "accountPictureUrl"), c["Account picture url"]),
    },
  };
}

export const ACCOUNT_LIST_NAMES = ["accounts", "profiles", "data"] as const;
export const CONTACT_LIST_NAMES = ["profiles", "users", "data", "results", "items"] as const;

export const accountRows = (data: unknown): Rec[] => listUnder(data, ACCOUNT_LIST_NAMES).filter(isRec);
export const contactRows = (data: unknown): Rec[] => listUnder(data, CONTACT_LIST_NAMES).filter(isRec);

// Contacts grouped by account id in order of first appearance. A contact whose account carries
// no id shares the one group of account-less contacts; a blank name reads as no account.
export interface ContactGroup {
  id: string;
  name: string;
  pictureUrl: string;
  contacts: ContactSummary[];
}
export const NO_ACCOUNT = "";
export function groupContacts(contacts: readonly ContactSummary[]): ContactGroup[] {
  const groups = new Map<string, ContactGroup>();
  for (const c of contacts) {
    const key = c.account.placeholderId ? NO_ACCOUNT : c.account.id;
    let g = groups.get(key);
    if (!g) {
      const name = key === NO_ACCOUNT || c.account.name.trim() === "" ? NO_ACCOUNT : c.account.name;
      groups.set(key, (g = { id: key, name, pictureUrl: c.account.pictureUrl, contacts: [] }));
    }
    g.contacts.push(c);
  }
  return [...groups.values()];
}

export type RoleLabelKey = "champion" | "detractor" | "decisionMaker" | "influencer";
// The list knows two roles, the detail page three; others show as they come.
export function roleLabel(role: string, where: "list" | "detail"): RoleLabelKey | null {
  const r = role.trim().toLowerCase();
  if (r === "champion") return "champion";
  if (where === "list" && r === "detractor") return "detractor";
  if (where === "detail" && r === "decision-maker") return "decisionMaker";
  if (where === "detail" && r === "influencer") return "influencer";
  return null;
}

// The account overview over a cached entry; the attribute names are exact.
export interface AccountDetailRecord extends AccountSummary {
  // The name came from the account's data, not from its identifier.
  named: boolean;
  dealStage: string;
  totalEvents: number | null;
  intentRaw: string;
}
export function accountFromOverview(overview: unknown, cached: AccountSummary | undefined, routeId: string): AccountDetailRecord {
  const attrs = isRec(at(overview, "attributes")) ? (at(overview, "attributes") as Rec) : {};
  const pick = (...names: string[]) => firstText(...names.map((n) => attrs[n]));
  const ownerName = pick("Account owner", "owner", "account_owner", "owner_name");
  const events = Number(at(overview, "totalEvents"));
  const users = at(overview, "users");
  const intentRaw = textOf(at(overview, "intentLevel")).trim();
  const named = pick("Account name", "name", "company", "account_name") || cached?.name || "";
  return {
    id: firstText(at(overview, "identifier")) || routeId,
    placeholderId: false,
    named: named !== "",
    name: named || firstText(at(overview, "identifier")) || routeId,
    owner: { name: ownerName || cached?.owner.name || "" },
    logo: pick("Account picture url", "pictureUrl", "logo", "avatar") || cached?.logo || "",
    industry: pick("industry", "vertical") || cached?.industry || "",
    domain: pick("domain", "website", "url") || cached?.domain || "",
    size: "Mid-Market",
    dealValue: moneyOf(attrs.dealValue) || cached?.dealValue || 0,
    dealStage: pick("dealStage"),
    lastSeen: pick("lastSeen", "last_activity", "last_seen", "updated_at") || cached?.lastSeen || "",
    usersCount: users === undefined ? (cached?.usersCount ?? 0) : countOf(users),
    intentTrend: intentRaw ? intentOf(intentRaw) : (cached?.intentTrend ?? "Medium"),
    totalEvents: Number.isFinite(events) && at(overview, "totalEvents") !== undefined && at(overview, "totalEvents") !== null ? events : null,
    intentRaw,
  };
}

// Contact detail attributes are compared after trimming, lower-casing and blanks as "_".
const normName = (n: string) => n.trim().toLowerCase().replace(/\s+/g, "_");
export function contactAttribute(overview: unknown, names: readonly string[]): string {
  const attrs = at(overview, "attributes");
  const entries: [string, unknown][] = isRec(attrs)
    ? Object.entries(attrs)
    : Array.isArray(attrs)
      ? attrs.filter(isRec).map((a) => [textOf(a.name ?? a.key), a.value] as [string, unknown])
      : [];
  const wanted = names.map(normName);
  for (const w of wanted) {
    const hit = entries.find(([k]) => normName(k) === w);
    const t = hit ? firstText(hit[1]) : "";
    if (t) return t;
  }
  return "";
}

export interface ContactDetailRecord {
  id: string;
  name: string;
  email: string;
  phone: string;
  slackId: string;
  pictureUrl: string;
  linkedin: string;
  role: string;
  accountId: string;
  accountName: string;
  // An account to show: an id that is neither "0" nor made up.
  hasAccount: boolean;
  lastSeen: string;
}
export function contactFromOverview(overview: unknown, cached: ContactSummary | undefined, routeId: string): ContactDetailRecord {
  const a = (...n: string[]) => contactAttribute(overview, n);
  const overviewAccount = at(overview, "account");
  const overviewAccountId = firstText(at(overview, "accountId"), at(overviewAccount, "id"));
  const accountId = overviewAccountId || (cached && !cached.account.placeholderId ? cached.account.id : "");
  return {
    id: routeId,
    name: a("name", "full name", "full_name", "display name", "display_name", "user", "email") || cached?.user || firstText(at(overview, "identifier")) || "",
    email: a("email", "email_id", "email id") || cached?.email || "",
    phone: a("phone", "phone number", "phone_number", "primary_contact_number") || cached?.phone || "",
    slackId: a("slack", "slack_id", "slack id"),
    pictureUrl: a("picture url", "picture_url", "avatar") || cached?.pictureUrl || "",
    linkedin: a("linkedin", "linkedin_profile") || cached?.linkedinUrl || "",
    role: a("job_title", "role") || cached?.role || "",
    accountId,
    hasAccount: accountId !== "" && accountId !== "0",
    accountName: firstText(at(overviewAccount, "name"), cached?.account.name),
    lastSeen: a("last_seen", "lastseen") || cached?.lastSeen || "",
  };
}

// The columns of the list bodies. Attribute columns go only where the project lists their field
// path, so the query waits for the project's attribute columns.
export interface AttributeColumns {
  accountAttributes: { fieldPath: string; attributeId: string | number }[];
  userAttributes: { fieldPath: string; attributeId: string | number }[];
}
type Wanted = { fieldPath: string; alias: string; attributeType: "account" | "user" };
const ACCOUNT_WANTED: Wanted[] = [
  { fieldPath: "corvane_tags", alias: "Account Corvane tags", attributeType: "account" },
  { fieldPath: "corvane_account_owner", alias: "Account owner", attributeType: "account" },
  { fieldPath: "domain", alias: "Account domain", attributeType: "account" },
  { fieldPath: "logo", alias: "Account picture url", attributeType: "account" },
];
const CONTACT_WANTED: Wanted[] = [
  { fieldPath: "name", alias: "Account name", attributeType: "account" },
  { fieldPath: "logo", alias: "Account picture url", attributeType: "account" },
  { fieldPath: "email", alias: "Email", attributeType: "user" },
  { fieldPath: "job_title", alias: "Job title", attributeType: "user" },
  { fieldPath: "corvane_tags", alias: "Corvane tags", attributeType: "user" },
  { fieldPath: "company", alias: "Company", attributeType: "user" },
  { fieldPath: "company_name", alias: "Company name", attributeType: "user" },
  { fieldPath: "linkedin", alias: "LinkedIn profile", attributeType: "user" },
  { fieldPath: "phone", alias: "Phone number", attributeType: "user" },
];
export const ACCOUNT_BASE_COLUMNS = [{ type: "account" }, { type: "last_seen" }, { type: "intent_level" }, { type: "users_count" }];
export const CONTACT_BASE_COLUMNS = [{ type: "user" }, { type: "account" }, { type: "last_seen" }];

export function readAttributeColumns(data: unknown): AttributeColumns {
  const list = (v: unknown) =>
    (Array.isArray(v) ? v : []).filter(isRec).flatMap((e) => {
      const fieldPath = textOf(e.fieldPath);
      const id = e.attributeId;
      return fieldPath && (typeof id === "string" || typeof id === "number") ? [{ fieldPath, attributeId: id }] : [];
    });
  return { accountAttributes: list(at(data, "accountAttributes")), userAttributes: list(at(data, "userAttributes")) };
}

function withAttributes(base: Rec[], wanted: Wanted[], known: AttributeColumns): Rec[] {
  const attributes = wanted.flatMap((w) => {
    const hit = (w.attributeType === "account" ? known.accountAttributes : known.userAttributes).find((k) => k.fieldPath === w.fieldPath);
    return hit ? [{ type: "attribute", attributeId: hit.attributeId, alias: w.alias, attributeType: w.attributeType, fieldPath: w.fieldPath }] : [];
  });
  return [...base, ...attributes];
}
export const accountColumns = (known: AttributeColumns) => withAttributes(ACCOUNT_BASE_COLUMNS, ACCOUNT_WANTED, known);
export const contactColumns = (known: AttributeColumns) => withAttributes(CONTACT_BASE_COLUMNS, CONTACT_WANTED, known);

// Activity grouped by day (newest first), then by user; days and users without events dropped.
export interface ActivityEvent {
  title: string;
  at: string;
  details: string;
}
export interface ActivityDay {
  day: string;
  users: { id: string; name: string; events: ActivityEvent[] }[];
}
const newestFirst = (x: ActivityEvent, y: ActivityEvent) => (Date.parse(y.at) || 0) - (Date.parse(x.at) || 0);

export function activityDays(data: unknown): ActivityDay[] {
  const days = listUnder(data, ["days", "activity", "data", "items"]).filter(isRec);
  return days
    .map((d) => ({
      day: firstText(d.date, d.day),
      users: listUnder(d.users ?? d.profiles ?? [], ["users"])
        .filter(isRec)
        .map((u, i) => ({
          id: firstText(u.id) || `unknown-${i}`,
          name: firstText(u.name) || "",
          events: listUnder(u.events ?? [], ["events"])
            .filter(isRec)
            .map((e) => ({ title: firstText(e.eventTitle), at: firstText(e.timestamp, e.time), details: textOf(e.details) }))
            .sort(newestFirst),
        }))
        .filter((u) => u.events.length > 0),
    }))
    .filter((d) => d.users.length > 0)
    .sort((x, y) => (Date.parse(y.day) || 0) - (Date.parse(x.day) || 0));
}

// A day's events across its users, newest first (each user's own are sorted already, but a day
// lists its users in the cloud's order).
export function dayEvents(day: ActivityDay): ActivityEvent[] {
  return day.users.flatMap((u) => u.events).sort(newestFirst);
}
