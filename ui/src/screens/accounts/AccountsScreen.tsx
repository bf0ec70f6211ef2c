import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { accountListQuery, attributeColumnsQuery } from "../../api/accounts";
import { useCrmRights } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { ListPage, listStatus, RadioGroup, VirtualList } from "../../components";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { AccountRow } from "./AccountRow";
import { CreateAccountDrawer } from "./CreateAccountDrawer";
import "../../i18n/chunkTexts/crm";

export default function AccountsScreen() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const rights = useCrmRights();
  const [text, setText] = useState("");
  const search = useDebouncedValue(text, 300);
  const [view, setView] = useState<"list" | "grid">("list");
  const [creating, setCreating] = useState(false);
  const columns = useQuery(attributeColumnsQuery(scope));
  const list = useInfiniteQuery(accountListQuery(scope, search, columns.data, i18n.language));
  const accounts = list.data?.pages.flatMap((p) => p.accounts) ?? [];
  const open = (id: string) => void navigate(`/accounts/${encodeURIComponent(id)}`);
  // Asked on every scroll step near the end; a page already on its way is not asked again (this
  // render may not know of it yet).
  const more = () => {
    if (list.hasNextPage && !list.isFetchingNextPage) void list.fetchNextPage({ cancelRefetch: false });
  };
  // A grid whose cards fit without a scroll bar is never scrolled: it asks for the next page as
  // soon as it shows one that leaves its end in view.
  const grid = useRef<HTMLDivElement>(null);
  const { hasNextPage, isFetchingNextPage } = list;
  useEffect(() => {
    if (view === "grid" && grid.current && nearEnd(grid.current) && hasNextPage && !isFetchingNextPage) void list.fetchNextPage({ cancelRefetch: false });
  }, [view, accounts.length, hasNextPage, isFetchingNextPage, list]);
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  let rows;
  if (view === "grid") {
    rows = (
      <div ref={grid} className="kit-card-grid" role="list" aria-label={t("crm.accounts.listLabel")} onScroll={(e) => nearEnd(e.currentTarget) && more()}>
        {accounts.map((a) => (
          <div role="listitem" key={a.id}>
            <AccountRow account={a} onOpen={open} card />
          </div>
        ))}
      </div>
    );
  } else {
    rows = (
      <VirtualList
        className="kit-list-page-list"
        items={accounts}
        estimateSize={64}
        overscan={5}
        getKey={(a) => a.id}
        label={t("crm.accounts.listLabel")}
        onEndReached={more}
        renderItem={(a) => <AccountRow account={a} onOpen={open} />}
      />
    );
  }

  return (
    <ListPage
      screen="nav.accounts"
      title={t("crm.accounts.title")}
      add={{ label: t("crm.accounts.add"), onClick: add }}
      search={{ label: t("crm.accounts.searchPlaceholder"), value: text, onChange: setText }}
      controls={
        <RadioGroup
          aria-label={t("crm.accounts.listView")}
          orientation="horizontal"
          value={view}
          onValueChange={(v) => setView(v as "list" | "grid")}
          options={[
            { value: "list", label: t("crm.accounts.listView") },
            { value: "grid", label: t("crm.accounts.gridView") },
          ]}
        />
      }
      status={listStatus({ loaded: list.data !== undefined, failed: list.isError || columns.isError, count: accounts.length })}
      error={{
        title: t("crm.accounts.errorTitle"),
        description: t("crm.accounts.errorText"),
        onRetry: () => void (columns.isError ? columns.refetch() : list.refetch()),
        retrying: list.isFetching,
      }}
      empty={
        search.trim()
          ? { title: t("crm.accounts.noMatchTitle"), description: t("crm.accounts.noMatchText") }
          : { title: t("crm.accounts.emptyTitle"), description: t("crm.accounts.emptyText") }
      }
      after={<CreateAccountDrawer open={creating} onOpenChange={setCreating} />}
    >
      {rows}
    </ListPage>
  );
}

const nearEnd = (el: HTMLElement) => el.scrollHeight - el.scrollTop - el.clientHeight < 100;
