import { Plus, Search } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./Button";
import { EmptyState } from "./EmptyState";
import { ErrorState } from "./ErrorState";
import { PageHeader } from "./PageHeader";
import { Skeleton } from "./Skeleton";
import { TextInput } from "./TextInput";
import "./pageLayout.css";
import "./ListPage.css";

export type ListStatus = "error" | "loading" | "empty" | "ready";

// What a list page shows: a failure only while nothing has loaded (a failed refresh keeps the
// rows), the placeholder until the first answer, then the empty state or the rows.
export function listStatus({ loaded, failed, count }: { loaded: boolean; failed: boolean; count: number }): ListStatus {
  if (!loaded) return failed ? "error" : "loading";
  return count === 0 ? "empty" : "ready";
}

export interface ListPageProps {
  title: ReactNode;
  description?: ReactNode;
  // The page's one primary button ("Add account").
  add?: { label: string; onClick(): void };
  search: { label: string; value: string; onChange(value: string): void };
  // Further controls after the search (a view switch).
  controls?: ReactNode;
  status: ListStatus;
  error: { title: ReactNode; description?: ReactNode; onRetry?(): void; retrying?: boolean };
  empty: { title: ReactNode; description?: ReactNode };
  // While loading; six 64 px rows unless given.
  placeholder?: ReactNode;
  // The rows, shown when the status is "ready".
  children: ReactNode;
  // After the list: the page's drawers and dialogs.
  after?: ReactNode;
  // Marks the page for the shell and the tests (its navigation key).
  screen?: string;
}

export function ListPage({ title, description, add, search, controls, status, error, empty, placeholder, children, after, screen }: ListPageProps) {
  const { t } = useTranslation();
  let body: ReactNode;
  if (status === "error") body = <ErrorState {...error} />;
  else if (status === "loading") {
    body = (
      <div role="status" aria-label={t("kit.loading")} className="kit-stack">
        {placeholder ?? Array.from({ length: 6 }, (_, i) => <Skeleton key={i} shape="block" height="64px" />)}
      </div>
    );
  } else if (status === "empty") body = <EmptyState {...empty} />;
  else body = children;
  return (
    <section className="kit-page" data-screen={screen}>
      <PageHeader
        title={title}
        description={description}
        actions={
          add && (
            <Button variant="primary" icon={<Plus />} onClick={add.onClick}>
              {add.label}
            </Button>
          )
        }
      />
      <div className="kit-list-page-controls">
        <TextInput
          className="kit-list-page-search"
          type="search"
          leading={<Search />}
          aria-label={search.label}
          placeholder={search.label}
          value={search.value}
          onChange={(e) => search.onChange(e.target.value)}
        />
        {controls}
      </div>
      {body}
      {after}
    </section>
  );
}
