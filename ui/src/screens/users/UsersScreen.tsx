import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { ChevronDown, ChevronRight, Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { groupContacts, roleLabel, type ContactGroup, type ContactSummary } from "../../api/accountRecords";
import { attributeColumnsQuery, contactListQuery } from "../../api/accounts";
import { useCrmRights } from "../../api/crmRights";
import { useScope } from "../../api/scope";
import { Avatar, Badge, Button, EmptyState, ErrorState, PageHeader, Skeleton, TextInput, VirtualList } from "../../components";
import { formatLastSeen } from "../../lib/format";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { CreateUserDrawer } from "./CreateUserDrawer";
import "./users.css";
import "../../i18n/chunkTexts/crm";

type Row = { kind: "group"; group: ContactGroup; open: boolean } | { kind: "contact"; contact: ContactSummary; groupId: string };

export default function UsersScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const rights = useCrmRights();
  const [text, setText] = useState("");
  const search = useDebouncedValue(text, 300);
  const [creating, setCreating] = useState(false);
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const columns = useQuery(attributeColumnsQuery(scope));
  const list = useInfiniteQuery(contactListQuery(scope, search, columns.data));
  const total = list.data?.pages[0]?.total ?? 0;

  const rows = useMemo<Row[]>(() => {
    const contacts = list.data?.pages.flatMap((p) => p.contacts) ?? [];
    return groupContacts(contacts).flatMap((group) => {
      const open = !closed.has(group.id);
      const head: Row = { kind: "group", group, open };
      return open ? [head, ...group.contacts.map((contact): Row => ({ kind: "contact", contact, groupId: group.id }))] : [head];
    });
  }, [list.data, closed]);

  const toggle = (id: string) =>
    setClosed((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const more = () => {
    if (list.hasNextPage && !list.isFetchingNextPage) void list.fetchNextPage();
  };
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  let body;
  if (list.data === undefined && (list.isError || columns.isError)) {
    body = (
      <ErrorState
        title={t("crm.users.errorTitle")}
        description={t("crm.users.errorText")}
        onRetry={() => void (columns.isError ? columns.refetch() : list.refetch())}
        retrying={list.isFetching}
      />
    );
  } else if (list.data === undefined) {
    body = (
      <div role="status" aria-label={t("kit.loading")} className="crm-stack">
        {Array.from({ length: 3 }, (_, i) => (
          <div key={i} className="crm-stack">
            <Skeleton width="40%" />
            <Skeleton shape="block" height="64px" />
            <Skeleton shape="block" height="64px" />
          </div>
        ))}
      </div>
    );
  } else if (rows.length === 0) {
    body = search.trim() ? (
      <EmptyState title={t("crm.users.noMatchTitle")} description={t("crm.users.noMatchText")} />
    ) : (
      <EmptyState title={t("crm.users.emptyTitle")} description={t("crm.users.emptyText")} />
    );
  } else {
    body = (
      <VirtualList
        className="crm-list"
        items={rows}
        estimateSize={64}
        overscan={5}
        getKey={(r) => (r.kind === "group" ? `g:${r.group.id}` : `c:${r.groupId}:${r.contact.id}`)}
        label={t("crm.users.listLabel")}
        onEndReached={more}
        renderItem={(r) => (r.kind === "group" ? <GroupRow group={r.group} open={r.open} onToggle={toggle} /> : <ContactRow contact={r.contact} onOpen={(id) => void navigate(`/users/${encodeURIComponent(id)}`)} />)}
      />
    );
  }

  return (
    <section className="crm-screen" data-screen="nav.users">
      <PageHeader
        title={t("crm.users.title")}
        description={list.data ? t("crm.users.total", { count: total }) : undefined}
        actions={
          <Button variant="primary" icon={<Plus />} onClick={add}>
            {t("crm.users.add")}
          </Button>
        }
      />
      <div className="crm-controls">
        <TextInput
          className="crm-search"
          type="search"
          leading={<Search />}
          aria-label={t("crm.users.searchPlaceholder")}
          placeholder={t("crm.users.searchPlaceholder")}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
      </div>
      {body}
      <CreateUserDrawer open={creating} onOpenChange={setCreating} />
    </section>
  );
}

function GroupRow({ group, open, onToggle }: { group: ContactGroup; open: boolean; onToggle(id: string): void }) {
  const { t } = useTranslation();
  const name = group.name.trim() || t("crm.noAccount");
  return (
    <button type="button" className="crm-row crm-group" aria-expanded={open} onClick={() => onToggle(group.id)} aria-label={t(open ? "crm.users.collapse" : "crm.users.expand", { name })}>
      {open ? <ChevronDown aria-hidden="true" /> : <ChevronRight aria-hidden="true" />}
      <Avatar name={name} src={group.pictureUrl || null} size="sm" />
      <span className="crm-row-title">{name}</span>
      <span className="crm-muted">{group.contacts.length}</span>
    </button>
  );
}

function ContactRow({ contact, onOpen }: { contact: ContactSummary; onOpen(id: string): void }) {
  const { t } = useTranslation();
  const label = roleLabel(contact.role, "list");
  return (
    <button type="button" className="crm-row" onClick={() => onOpen(contact.id)} data-user-id={contact.id}>
      <Avatar name={contact.user} src={contact.pictureUrl || null} />
      <span className="crm-row-main">
        <span className="crm-row-title">{contact.user}</span>
        <span className="crm-muted">{contact.email}</span>
      </span>
      {contact.role && <Badge tone={label === "champion" ? "success" : label === "detractor" ? "danger" : "neutral"}>{label ? t(`crm.roles.${label}`) : contact.role}</Badge>}
      {contact.lastSeen && <span className="crm-muted">{formatLastSeen(contact.lastSeen)}</span>}
    </button>
  );
}
