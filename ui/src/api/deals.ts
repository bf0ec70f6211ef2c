// Deals in the cloud: the board's list, an account's deals, the choices, one deal with its
// activity, the stage change and the create.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { daysAgoIso, todayIso } from "../lib/format";
import { platformClient } from "./clients";
import { reportSkipped } from "./crmReport";
import { isRec } from "./crmValues";
import { DEAL_ATTRIBUTES, dealFromRecord, dealsFromList, type DealSummary } from "./dealRecords";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { requireScope, type Scope } from "./scope";

const unwrap = platformClient.unwrap;
const base = "/v1/{orgName}/projects/{projectName}";
const scoped = (s: Scope) => ({ orgName: s.orgName, projectName: s.projectName });
const enc = encodeURIComponent;

export const DEAL_LIST_BODY = { attributes: [...DEAL_ATTRIBUTES], pageNumber: 1, perPage: 50, sort: "desc", by: "amount" } as const;

const searchDeals = async (scope: Scope, body: Record<string, unknown>, signal?: AbortSignal) =>
  dealsFromList(await unwrap<unknown>(platformClient.post({ url: `${base}/deals/list`, path: scoped(scope), body, signal })), (id) => reportSkipped("deal", id));

// `enabled` false while the daemon's deals feed the board.
export const dealsQuery = (scope: Scope, enabled = true) =>
  queryOptions({
    queryKey: keys.deals(scope.orgName, scope.projectName),
    queryFn: ({ signal }) => searchDeals(scope, { ...DEAL_LIST_BODY }, signal),
    enabled: scope.ready && enabled,
    ...familyOptions.dealsList,
  });

export const accountDealsQuery = (scope: Scope, accountId: string) =>
  queryOptions({
    queryKey: keys.crm.accountDeals(scope.orgName, scope.projectName, accountId),
    queryFn: ({ signal }) =>
      searchDeals(scope, { ...DEAL_LIST_BODY, attributes: DEAL_ATTRIBUTES.filter((a) => a !== "createDate"), filter: { accountId: { $eq: accountId } } }, signal),
    enabled: scope.ready && accountId !== "",
    staleTime: 120_000,
  });

export const dealSelectQuery = (scope: Scope, enabled: boolean) =>
  queryOptions({
    queryKey: keys.crm.dealSelect(scope.orgName, scope.projectName),
    queryFn: async ({ signal }) => (await searchDeals(scope, { ...DEAL_LIST_BODY }, signal)).map((d) => ({ value: d.id, label: d.name })),
    enabled: scope.ready && enabled,
    ...familyOptions.selectionLists,
  });

export const dealDetailQuery = (scope: Scope, dealId: string) =>
  queryOptions({
    queryKey: keys.crm.dealDetail(scope.orgName, scope.projectName, dealId),
    queryFn: async ({ signal }): Promise<DealSummary | null> => {
      const answer = await unwrap<unknown>(platformClient.get({ url: `${base}/deals/${enc(dealId)}`, path: scoped(scope), signal }));
      const rec = isRec(answer) && isRec(answer.deal) ? answer.deal : answer;
      return isRec(rec) && Object.keys(rec).length > 0 ? dealFromRecord(dealId, isRec(rec.attributes) ? rec.attributes : rec) : null;
    },
    enabled: scope.ready,
    ...familyOptions.recordDetail,
  });

export const dealActivityQuery = (scope: Scope, dealId: string, days: number, timezone: string) =>
  queryOptions({
    queryKey: keys.crm.dealActivity(scope.orgName, scope.projectName, dealId, days, timezone),
    queryFn: ({ signal }) =>
      unwrap<unknown>(
        platformClient.post({
          url: `${base}/deals/${enc(dealId)}/activity`,
          path: scoped(scope),
          query: { timezone, fromDate: daysAgoIso(days), toDate: todayIso(), pageNumber: 1, perPage: 100 },
          body: { eventIds: [], intent: false },
          signal,
        }),
      ),
    enabled: scope.ready,
    ...familyOptions.dealActivity,
  });

export async function changeDealStage(scope: Scope, dealId: string, stageId: string): Promise<void> {
  requireScope(scope);
  await unwrap(platformClient.put({ url: `${base}/deals/${enc(dealId)}`, path: scoped(scope), body: { attributesValues: { stageId } } }));
}

export interface NewDeal {
  name: string;
  stageId: string;
  amount: string;
  ownerId: string;
  type: string;
  priority: string;
  accountId: string;
}
export async function createDeal(scope: Scope, d: NewDeal): Promise<{ id: string }> {
  requireScope(scope);
  const answer = await unwrap<unknown>(
    platformClient.post({
      url: `${base}/deals`,
      path: scoped(scope),
      body: {
        attributesValues: {
          name: d.name.trim(),
          stageId: d.stageId,
          amount: d.amount.trim(),
          ownerId: Number(d.ownerId),
          type: d.type,
          accountId: d.accountId,
          priority: d.priority,
          currency: "USD",
          tags: [],
        },
      },
    }),
  );
  return { id: String((isRec(answer) ? (answer.id ?? answer.dealId) : "") ?? "") };
}

// What a deal change makes stale: the deal, the board's list, the choices and an account's deals.
export const dealKeys = (scope: Scope, dealId?: string) => [
  keys.deals(scope.orgName, scope.projectName),
  keys.crm.accountDealLists(),
  keys.crm.dealSelect(scope.orgName, scope.projectName),
  ...(dealId ? [keys.crm.dealDetail(scope.orgName, scope.projectName, dealId)] : []),
];

// Every deal list in the cache, to find a deal before its own record has loaded.
export function cachedDeal(queries: QueryClient, scope: Scope, dealId: string): DealSummary | undefined {
  return queries.getQueryData<DealSummary[]>(keys.deals(scope.orgName, scope.projectName))?.find((d) => d.id === dealId);
}
