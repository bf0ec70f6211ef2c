// Accounts and contacts in the cloud: the profile lists (paged, searched, with the project's
// attribute columns), the detail overviews and activity, and the two creates.

import { infiniteQueryOptions, queryOptions } from "@tanstack/react-query";
import { daysAgoIso, todayIso } from "../lib/format";
import {
  accountColumns,
  accountFromRow,
  contactColumns,
  contactFromRow,
  CONTACT_BASE_COLUMNS,
  readAttributeColumns,
  type AccountSummary,
  type AttributeColumns,
  type ContactSummary,
} from "./accountRecords";
import { platformClient } from "./clients";
import { listUnder, totalOf, hasNextPage } from "./crmValues";
import { ACCOUNT_LIST_NAMES, CONTACT_LIST_NAMES } from "./accountRecords";
import { readableEntries } from "./crmReport";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { requireScope, type Scope } from "./scope";

export const PER_PAGE = 20;
const unwrap = platformClient.unwrap;
const base = "/v1/{orgName}/projects/{projectName}";
const scoped = (s: Scope) => ({ orgName: s.orgName, projectName: s.projectName });

export const attributeColumnsQuery = (scope: Scope) =>
  queryOptions({
    queryKey: keys.crm.attributeColumns(scope.orgName, scope.projectName),
    queryFn: async ({ signal }) => readAttributeColumns(await unwrap<unknown>(platformClient.get({ url: `${base}/attribute-columns`, path: scoped(scope), signal }))),
    enabled: scope.ready,
    ...familyOptions.selectionLists,
  });

// A search text goes out trimmed, and not at all when empty.
export const searchQuery = (search: string) => (search.trim() ? { searchTerm: search.trim() } : {});

export interface AccountPage {
  accounts: AccountSummary[];
  size: number;
  total: number;
}
export interface ContactPage {
  contacts: ContactSummary[];
  size: number;
  total: number;
}

const post = (scope: Scope, path: string, query: Record<string, unknown>, body: unknown, signal?: AbortSignal) =>
  unwrap<unknown>(platformClient.post({ url: `${base}/${path}`, path: scoped(scope), query, body, signal }));

export async function fetchAccountPage(scope: Scope, page: number, search: string, columns: AttributeColumns, signal?: AbortSignal): Promise<AccountPage> {
  const data = await post(scope, "profile-lists/accounts", { pageNumber: page, perPage: PER_PAGE, order: "desc", ...searchQuery(search) }, { filter: null, columns: accountColumns(columns) }, signal);
  const rows = readableEntries(listUnder(data, ACCOUNT_LIST_NAMES), "account");
  return { accounts: rows.map((r, i) => accountFromRow(r, (page - 1) * PER_PAGE + i)), size: rows.length, total: totalOf(data) };
}

// Accounts page on while the last page was full.
export const accountListQuery = (scope: Scope, search: string, columns: AttributeColumns | undefined, translation: string) =>
  infiniteQueryOptions({
    queryKey: keys.crm.accounts(scope.orgName, scope.projectName, { search: search.trim() }, translation),
    queryFn: ({ pageParam, signal }) => fetchAccountPage(scope, pageParam, search, columns!, signal),
    initialPageParam: 1,
    getNextPageParam: (last: AccountPage, pages) => (last.size >= PER_PAGE ? pages.length + 1 : undefined),
    enabled: scope.ready && columns !== undefined,
    placeholderData: (previous) => previous,
  });

export async function fetchContactPage(
  scope: Scope,
  page: number,
  query: Record<string, unknown>,
  body: Record<string, unknown>,
  signal?: AbortSignal,
): Promise<ContactPage> {
  const data = await post(scope, "profile-lists/users", { pageNumber: page, perPage: PER_PAGE, ...query }, { filter: null, ...body }, signal);
  const rows = readableEntries(listUnder(data, CONTACT_LIST_NAMES), "contact");
  return { contacts: rows.map((r, i) => contactFromRow(r, (page - 1) * PER_PAGE + i)), size: rows.length, total: totalOf(data) };
}

const contactNext = (last: ContactPage, pages: ContactPage[]) => {
  const loaded = pages.reduce((n, p) => n + p.size, 0);
  return hasNextPage(loaded, last.total, last.size, PER_PAGE) ? pages.length + 1 : undefined;
};

export const contactListQuery = (scope: Scope, search: string, columns: AttributeColumns | undefined) =>
  infiniteQueryOptions({
    queryKey: keys.crm.users(scope.orgName, scope.projectName, search.trim()),
    queryFn: ({ pageParam, signal }) => fetchContactPage(scope, pageParam, { order: "asc", by: "account", ...searchQuery(search) }, { columns: contactColumns(columns!) }, signal),
    initialPageParam: 1,
    getNextPageParam: contactNext,
    enabled: scope.ready && columns !== undefined,
    placeholderData: (previous) => previous,
  });

export const accountUsersQuery = (scope: Scope, accountId: string) =>
  infiniteQueryOptions({
    queryKey: keys.crm.accountUsers(scope.orgName, scope.projectName, accountId),
    queryFn: ({ pageParam, signal }) => fetchContactPage(scope, pageParam, { order: "desc", accountId }, { columns: CONTACT_BASE_COLUMNS }, signal),
    initialPageParam: 1,
    getNextPageParam: contactNext,
    enabled: scope.ready,
    ...familyOptions.selectionLists,
  });

export const dealUsersQuery = (scope: Scope, dealId: string, accountId: string) =>
  infiniteQueryOptions({
    queryKey: keys.crm.dealUsers(scope.orgName, scope.projectName, dealId, accountId),
    queryFn: ({ pageParam, signal }) =>
      fetchContactPage(scope, pageParam, { order: "desc", l30D: "true", ...(accountId ? { accountId } : {}) }, { dealId, columns: CONTACT_BASE_COLUMNS }, signal),
    initialPageParam: 1,
    getNextPageParam: contactNext,
    enabled: scope.ready,
    ...familyOptions.selectionLists,
  });

// The contact choice of the task drawer; only while the drawer is open.
export const contactSelectQuery = (scope: Scope, search: string, open: boolean) =>
  infiniteQueryOptions({
    queryKey: keys.crm.usersSelect(scope.orgName, scope.projectName, search.trim()),
    queryFn: ({ pageParam, signal }) => fetchContactPage(scope, pageParam, { order: "desc", ...searchQuery(search) }, { columns: CONTACT_BASE_COLUMNS }, signal),
    initialPageParam: 1,
    getNextPageParam: contactNext,
    enabled: scope.ready && open,
    ...familyOptions.selectionLists,
  });

// The account choice of the deal drawer; only while the drawer is open.
export const accountSelectQuery = (scope: Scope, search: string, open: boolean) =>
  infiniteQueryOptions({
    queryKey: keys.crm.accountsSelect(scope.orgName, scope.projectName, search.trim()),
    queryFn: async ({ pageParam, signal }) => {
      const data = await post(scope, "profile-lists/accounts", { pageNumber: pageParam, perPage: PER_PAGE, order: "asc", ...searchQuery(search) }, { filter: null, columns: [{ type: "account" }] }, signal);
      const rows = readableEntries(listUnder(data, ACCOUNT_LIST_NAMES), "account");
      return { accounts: rows.map((r, i) => accountFromRow(r, i)), size: rows.length, total: totalOf(data) };
    },
    initialPageParam: 1,
    getNextPageParam: (last: AccountPage, pages) => {
      const loaded = pages.reduce((n, p) => n + p.size, 0);
      return hasNextPage(loaded, last.total, last.size, PER_PAGE) ? pages.length + 1 : undefined;
    },
    enabled: scope.ready && open,
    ...familyOptions.selectionLists,
  });

const get = (scope: Scope, path: string, query: Record<string, unknown>, signal?: AbortSignal) =>
  unwrap<unknown>(platformClient.get({ url: `${base}/${path}`, path: scoped(scope), query, signal }));
const enc = encodeURIComponent;
const activityQuery = (timezone: string) => ({ timezone, fromDate: daysAgoIso(30), toDate: todayIso(), pageNumber: 1, perPage: 100 });

export const accountOverviewQuery = (scope: Scope, accountId: string, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.accountMetric("overview", scope.orgName, scope.projectName, accountId, timezone),
    queryFn: ({ signal }) => get(scope, `details/accounts/${enc(accountId)}/overview`, { timezone }, signal),
    enabled: scope.ready && accountId !== "",
    ...familyOptions.recordDetail,
  });

export const accountActivityQuery = (scope: Scope, accountId: string, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.accountMetric("activity", scope.orgName, scope.projectName, accountId, timezone),
    queryFn: ({ signal }) => post(scope, `details/accounts/${enc(accountId)}/activity`, activityQuery(timezone), { eventIds: [], intent: false }, signal),
    enabled: scope.ready,
    ...familyOptions.recordDetail,
  });

export const contactOverviewQuery = (scope: Scope, userId: string, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.userMetric("overview", scope.orgName, scope.projectName, userId, timezone),
    queryFn: ({ signal }) => get(scope, `details/users/${enc(userId)}/overview`, { timezone }, signal),
    enabled: scope.ready,
    ...familyOptions.recordDetail,
  });

export const contactActivityQuery = (scope: Scope, userId: string, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.userMetric("activity", scope.orgName, scope.projectName, userId, timezone),
    queryFn: ({ signal }) => post(scope, `details/users/${enc(userId)}/activity`, activityQuery(timezone), { eventIds: [], intent: false }, signal),
    enabled: scope.ready,
    ...familyOptions.recordDetail,
  });

// The contact's panels beside its overview. The summary is generated on the cloud's side, so it
// is asked for once per visit like the rest of the detail.
export const contactRankedQuery = (scope: Scope, userId: string, kind: "triggered-events" | "visited-pages") =>
  queryOptions({
    queryKey: keys.crm.userMetric(kind, scope.orgName, scope.projectName, userId),
    queryFn: ({ signal }) => get(scope, `details/users/${enc(userId)}/${kind === "triggered-events" ? "most-triggered-events" : "most-visited-pages"}`, { ascending: false }, signal),
    enabled: scope.ready && userId !== "",
    ...familyOptions.recordDetail,
  });

export const contactEventOverviewQuery = (scope: Scope, userId: string, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.userMetric("event-overview", scope.orgName, scope.projectName, userId, timezone),
    queryFn: ({ signal }) =>
      post(scope, `details/users/${enc(userId)}/event-overview`, { timezone, fromDate: daysAgoIso(30), toDate: todayIso() }, { eventIds: [], intent: false }, signal),
    enabled: scope.ready && userId !== "",
    ...familyOptions.recordDetail,
  });

export const contactSummaryQuery = (scope: Scope, userId: string) =>
  queryOptions({
    queryKey: keys.crm.userSummary(scope.orgName, scope.projectName, userId),
    queryFn: ({ signal }) => post(scope, `users/${enc(userId)}/summary`, {}, {}, signal),
    enabled: scope.ready && userId !== "",
    ...familyOptions.recordDetail,
  });

export interface NewAccount {
  name: string;
  domain: string;
}
export async function createAccount(scope: Scope, a: NewAccount): Promise<{ id: string }> {
  requireScope(scope);
  const answer = await post(scope, "accounts/create", {}, { account_name: a.name.trim(), account_domain: a.domain.trim().toLowerCase() });
  const rec = answer as { id?: unknown; accountId?: unknown } | null;
  return { id: String(rec?.id ?? rec?.accountId ?? "") };
}

export interface NewContact {
  name: string;
  email: string;
  phone?: string;
  title?: string;
  stage?: string;
}
export async function createContact(scope: Scope, c: NewContact): Promise<{ id: string }> {
  requireScope(scope);
  const body: Record<string, unknown> = { name: c.name.trim(), email: c.email.trim() };
  if (c.phone?.trim()) body.phone_number = c.phone.trim();
  if (c.title?.trim()) body.job_title = c.title.trim();
  if (c.stage) body.lifecycle_stage = c.stage;
  const answer = await post(scope, "users/create", {}, body);
  const rec = answer as { id?: unknown; userId?: unknown } | null;
  return { id: String(rec?.id ?? rec?.userId ?? "") };
}

// The cached account entry with that id, from any loaded list page.
export function cachedAccount(pages: { pages: AccountPage[] }[], id: string): AccountSummary | undefined {
  for (const d of pages) for (const p of d.pages) for (const a of p.accounts) if (a.id === id) return a;
  return undefined;
}
export function cachedContact(pages: { pages: ContactPage[] }[], id: string): ContactSummary | undefined {
  for (const d of pages) for (const p of d.pages) for (const c of p.contacts) if (c.id === id) return c;
  return undefined;
}
