// The one loading and error pattern for a screen's query: a placeholder while there is no data,
// the error with "Retry" while there is no data, and the data otherwise. A background refetch
// that fails keeps the data on screen (the cache keeps it; only the error mark is new).

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";

export interface QueryLike<T> {
  data: T | undefined;
  error: unknown;
  isError: boolean;
  isFetching: boolean;
  refetch(): unknown;
}

export type QueryViewState<T> =
  | { state: "loading" }
  | { state: "error"; error: unknown; retry(): void }
  | { state: "ready"; data: T; refreshing: boolean; refetchFailed: boolean };

export function queryView<T>(q: QueryLike<T>): QueryViewState<T> {
  if (q.data !== undefined) return { state: "ready", data: q.data, refreshing: q.isFetching, refetchFailed: q.isError };
  if (q.isError) return { state: "error", error: q.error, retry: () => void q.refetch() };
  return { state: "loading" };
}

export function QueryView<T>({
  query,
  skeleton,
  children,
}: {
  query: QueryLike<T>;
  skeleton?: ReactNode;
  children: (data: T) => ReactNode;
}) {
  const { t } = useTranslation();
  const view = queryView(query);
  if (view.state === "ready") return <>{children(view.data)}</>;
  if (view.state === "error") {
    return (
      <div className="query-error" role="alert" data-query-state="error">
        <p>{t("common.somethingWrong")}</p>
        <button type="button" onClick={view.retry}>
          {t("common.retry")}
        </button>
      </div>
    );
  }
  return <>{skeleton ?? <div className="query-skeleton" role="status" aria-busy="true" aria-label={t("common.loading")} data-query-state="loading" />}</>;
}
