// What a panel fed by one query shows: its placeholder until the first answer, the failure with
// "Retry" when that answer was an error, and the data otherwise. "No data yet" alone is not
// "loading": a query that failed has no data either, and would otherwise hold its placeholder for
// ever. A background refresh that fails keeps the data shown.

import { RotateCw } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./Button";
import { ErrorState } from "./ErrorState";
import { Skeleton } from "./Skeleton";

// The part of a TanStack query result this reads (a plain or an infinite query).
export interface QuerySource<T> {
  data: T | undefined;
  isError: boolean;
  isFetching: boolean;
  refetch(): unknown;
}

export interface QueryStateProps<T> {
  query: QuerySource<T>;
  // The failure's title and text; "Something went wrong" unless given.
  errorTitle?: ReactNode;
  errorText?: ReactNode;
  // While loading; three lines of text unless given.
  placeholder?: ReactNode;
  // A small panel shows its failure as one line with "Retry" rather than the large state.
  compact?: boolean;
  children(data: T): ReactNode;
}

export function QueryState<T>({ query, errorTitle, errorText, placeholder, compact = false, children }: QueryStateProps<T>) {
  const { t } = useTranslation();
  if (query.data !== undefined) return <>{children(query.data)}</>;
  const retry = () => void query.refetch();
  if (query.isError) {
    if (compact) {
      return (
        <div role="alert" className="kit-stack">
          <p className="kit-muted">{errorTitle ?? t("kit.errorTitle")}</p>
          <Button size="sm" icon={<RotateCw />} busy={query.isFetching} onClick={retry}>
            {t("kit.retry")}
          </Button>
        </div>
      );
    }
    return <ErrorState title={errorTitle} description={errorText} onRetry={retry} retrying={query.isFetching} />;
  }
  return (
    <div role="status" aria-label={t("kit.loading")} aria-busy="true">
      {placeholder ?? <Skeleton lines={3} />}
    </div>
  );
}
