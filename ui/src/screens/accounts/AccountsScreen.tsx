import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { Plus, Search } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { accountListQuery, attributeColumnsQuery } from "../../api/accounts";
import { useCrmRights } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { Button, EmptyState, ErrorState, PageHeader, RadioGroup, Skeleton, TextInput, VirtualList } from "../../components";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { AccountRow } from "./AccountRow";
import { CreateAccountDrawer } from "./CreateAccountDrawer";
import "./accounts.css";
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
  const more = () => {
    if (list.hasNextPage && !list.isFetchingNextPage) void list.fetchNextPage();
  };
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  let body;
  if (list.data === undefined && (list.isError || columns.isError)) {
    body = (
      <ErrorState
        title={t("crm.accounts.errorTitle")}
        description={t("crm.accounts.errorText")}
        onRetry={() => void (columns.isError ? columns.refetch() : list.refetch())}
        retrying={list.isFetching}
      />
    );
  } else if (list.data === undefined) {
    body = (
      <div role="status" aria-label={t("kit.loading")} className="crm-stack">
        {Array.from({ length: 6 }, (_, i) => (
          <Skeleton key={i} shape="block" height="64px" />
        ))}
      </div>
    );
  } else if (accounts.length === 0) {
    body = search.trim() ? (
      <EmptyState title={t("crm.accounts.noMatchTitle")} description={t("crm.accounts.noMatchText")} />
    ) : (
      <EmptyState title={t("crm.accounts.emptyTitle")} description={t("crm.accounts.emptyText")} />
    );
  } else if (view === "grid") {
    body = (
      <div className="crm-grid" role="list" aria-label={t("crm.accounts.listLabel")} onScroll={(e) => nearEnd(e.currentTarget) && more()}>
        {accounts.map((a) => (
          <div role="listitem" key={a.id}>
            <AccountRow account={a} onOpen={open} card />
          </div>
        ))}
      </div>
    );
  } else {
    body = (
      <VirtualList
        className="crm-list"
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
    <section className="crm-screen" data-screen="nav.accounts">
      <PageHeader
        title={t("crm.accounts.title")}
        actions={
          <Button variant="primary" icon={<Plus />} onClick={add}>
            {t("crm.accounts.add")}
          </Button>
        }
      />
      <div className="crm-controls">
        <TextInput
          className="crm-search"
          type="search"
          leading={<Search />}
          aria-label={t("crm.accounts.searchPlaceholder")}
          placeholder={t("crm.accounts.searchPlaceholder")}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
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
      </div>
      {body}
      <CreateAccountDrawer open={creating} onOpenChange={setCreating} />
    </section>
  );
}

const nearEnd = (el: HTMLElement) => el.scrollHeight - el.scrollTop - el.clientHeight < 100;
