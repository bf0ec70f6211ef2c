// The query cache's rules: defaults, the retry rule, the families that differ, key helpers, and
// the reports of failed queries and mutations.

import { MutationCache, QueryCache, QueryClient, type QueryKey } from "@tanstack/react-query";
import { captureError } from "../lib/reporting";
import { isReported, markReported } from "./client";
import { ApiError, httpStatusOf } from "./error";

export const STALE_MS = 300_000;
export const GC_MS = 1_800_000;

// 4xx answers will not change on a retry, except an expired token, a time-out and a rate limit.
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  const status = httpStatusOf(error);
  if (status !== undefined && status >= 400 && status <= 499 && ![401, 408, 429].includes(status)) return false;
  return failureCount < 2;
}

export const retryDelay = (cap: number) => (attempt: number) => Math.min(1000 * 2 ** attempt, cap);

// A key as people read it in reports.
export function keyName(key: QueryKey | undefined): string {
  if (!key) return "unnamed";
  return key
    .map((k) => (k !== null && typeof k === "object" && "_id" in k ? String((k as { _id: unknown })._id) : typeof k === "string" ? k : JSON.stringify(k)))
    .join(" > ");
}

const isAbort = (e: unknown) => e instanceof Error && (e.name === "AbortError" || e.name === "CancelledError");

export function createQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({
      onError(error, query) {
        if (isReported(error) || isAbort(error)) return;
        markReported(error);
        captureError(error, { kind: "query", queryKey: keyName(query.queryKey) }, { message: (error as Error)?.message || "Query failed" });
      },
    }),
    mutationCache: new MutationCache({
      onError(error, variables, _context, mutation) {
        if (isReported(error) || isAbort(error)) return;
        markReported(error);
        const tags: Record<string, string> = { kind: "mutation", mutationKey: keyName(mutation.options.mutationKey) };
        let params: Record<string, string> | undefined;
        if (error instanceof ApiError) {
          if (error.errorUrl) {
            const url = new URL(error.errorUrl);
            tags.endpoint = url.pathname;
            if (url.search) params = Object.fromEntries(url.searchParams);
          }
          if (error.errorStatus !== undefined) tags.status = String(error.errorStatus);
        }
        captureError(error, tags, {
          message: (error as Error)?.message || "Mutation failed",
          ...(params ? { params } : {}),
          requestBody: error instanceof ApiError ? error.errorRequestBody : variables,
          responseBody: error instanceof ApiError ? error.errorBody : undefined,
        });
      },
    }),
    defaultOptions: {
      queries: {
        staleTime: STALE_MS,
        gcTime: GC_MS,
        refetchOnWindowFocus: false,
        refetchOnReconnect: true,
        // The first try of a read always goes out, so a new screen or a Retry press finds out at
        // once whether the cloud answers; only its retries wait while the cloud is out of reach.
        networkMode: "offlineFirst",
        retry: shouldRetryQuery,
        retryDelay: retryDelay(30_000),
      },
      // A save is sent whatever the cache believes of the network: it either lands or fails in
      // front of the person, never waits unseen for a network that may never be announced.
      mutations: { retry: false, networkMode: "always" },
    },
  });
}

// The families whose settings differ from the defaults; every other query takes the defaults.
const accountFamily = { staleTime: 600_000, retry: 2, retryDelay: retryDelay(10_000) } as const;
const emptyValue = (v: unknown) => v === undefined || v === null || v === "" || (Array.isArray(v) && v.length === 0);
const busy = (list: unknown) =>
  Array.isArray(list) && list.some((e) => ["pending", "running"].includes(String((e as { status?: unknown })?.status)));
type Data = { state: { data: unknown } };
export const familyOptions = {
  profile: accountFamily,
  organizations: accountFamily,
  permissions: { staleTime: 600_000, retry: shouldRetryQuery, retryDelay: retryDelay(10_000) },
  // profile settings, members, one project, schedule, all integrations
  account: { staleTime: STALE_MS, retry: false },
  brandAttribute: {
    staleTime: 0,
    retry: false,
    refetchIntervalInBackground: true,
    refetchInterval: (q: Data) => (emptyValue((q.state.data as { value?: unknown } | undefined)?.value) ? 10_000 : false),
  },
  knowledgeList: {
    retry: false,
    refetchInterval: (q: Data) => (busy((q.state.data as { knowledgeList?: unknown } | undefined)?.knowledgeList) ? 3000 : false),
  },
  agentChatList: { staleTime: 30_000, retry: false },
  agentChatDetail: { staleTime: STALE_MS, retry: false },
  titleCheck: { staleTime: 30_000, retry: false },
  meetingSummaries: { retry: false, refetchInterval: 30_000, refetchIntervalInBackground: true },
  meetingList: { refetchInterval: 30_000, refetchIntervalInBackground: true },
  meetingDetail: { staleTime: 0, retry: false, refetchOnMount: "always" },
  meetingTypes: { staleTime: STALE_MS, retry: false },
  dealsList: { staleTime: 120_000, retry: 1 },
  recordDetail: { staleTime: 0, retry: 1, refetchOnMount: "always" },
  dealActivity: { staleTime: 120_000 },
  taskLists: { staleTime: 60_000, retry: 1 },
  selectionLists: { staleTime: STALE_MS },
} as const;

// The permission query is not fetched again on mount once it was refused.
export const permissionsRefetchOnMount = (q: { state: { error: unknown } }) => httpStatusOf(q.state.error) !== 403;

// Invalidates every query whose key begins with the given key; an options object is reduced to its key.
export function invalidateKey(
  client: QueryClient,
  key: QueryKey | { queryKey: QueryKey },
  options: { exact?: boolean; refetchType?: "active" | "inactive" | "all" | "none"; predicate?: Parameters<QueryClient["invalidateQueries"]>[0] extends infer F ? F extends { predicate?: infer P } ? P : never : never } = {},
): Promise<void> {
  const queryKey = Array.isArray(key) ? key : (key as { queryKey: QueryKey }).queryKey;
  return client.invalidateQueries({ queryKey, ...options });
}
