// Writes that must land in order, each built from what the ones before it left. A screen asks for a
// change, not for a finished body: the change waits its turn behind the other writes of its scope
// (TanStack Query runs the mutations of one scope one after another) and is turned into what is
// sent only when its turn comes, from the latest state. A body built when the user acted would
// carry the state of that render: two quick changes would each send it, and the last would undo
// the first; a refused change would ride along in the next.

import { useMutation, useQueryClient, type MutationKey, type QueryClient, type QueryKey } from "@tanstack/react-query";

export interface OrderedWrite<C, R> {
  // Writes with the same scope id run one after another, in the order asked.
  scope: string;
  mutationKey?: MutationKey;
  // Called when this write's turn comes, never before.
  write: (change: C, queries: QueryClient) => Promise<R>;
  onSuccess?: (result: R, change: C) => unknown;
  onError?: (error: unknown, change: C) => unknown;
  onSettled?: () => unknown;
}

export function useOrderedWrite<C, R = unknown>(o: OrderedWrite<C, R>) {
  const queries = useQueryClient();
  return useMutation<R, unknown, C>({
    mutationKey: o.mutationKey,
    scope: { id: o.scope },
    mutationFn: (change) => o.write(change, queries),
    onSuccess: o.onSuccess,
    onError: o.onError,
    onSettled: o.onSettled,
  });
}

// The optimistic step of a write whose turn has come: the cached record shows the change at once
// and returns to what it was before this write if the cloud refuses it. Run inside `write`, so
// that "before" is the record the earlier writes of the scope left, not a state they later undo.
export async function optimisticAtTurn<T, R>(
  queries: QueryClient,
  key: QueryKey,
  change: (before: T | undefined) => T,
  send: (next: T, before: T | undefined) => Promise<R>,
): Promise<R> {
  await queries.cancelQueries({ queryKey: key });
  const before = queries.getQueryData<T>(key);
  const next = change(before);
  queries.setQueryData<T>(key, next);
  try {
    return await send(next, before);
  } catch (error) {
    queries.setQueryData(key, before);
    throw error;
  }
}
