// Queries of the signed-in user: they run only while the page holds a cloud token, so that a page
// without one sends nothing and a token arriving (or coming back) starts them by itself.

import {
  useQueries,
  useQuery,
  type DefaultError,
  type QueryKey,
  type UseQueryOptions,
  type UseQueryResult,
} from "@tanstack/react-query";
import { useApiToken } from "./hooks";

// `when` adds the caller's own condition (names of the scope known, text worth checking, ...).
export function useGatedQuery<TQueryFnData, TError = DefaultError, TData = TQueryFnData, TQueryKey extends QueryKey = QueryKey>(
  options: UseQueryOptions<TQueryFnData, TError, TData, TQueryKey>,
  when = true,
): UseQueryResult<TData, TError> {
  const signedIn = useApiToken() !== null;
  return useQuery({ ...options, enabled: signedIn && when });
}

// The same for a list of queries sharing one condition.
export function useGatedQueries<TQueryFnData, TError = DefaultError, TData = TQueryFnData, TQueryKey extends QueryKey = QueryKey>(
  list: readonly UseQueryOptions<TQueryFnData, TError, TData, TQueryKey>[],
  when = true,
): UseQueryResult<TData, TError>[] {
  const signedIn = useApiToken() !== null;
  return useQueries({ queries: list.map((options) => ({ ...options, enabled: signedIn && when })) }) as UseQueryResult<TData, TError>[];
}
