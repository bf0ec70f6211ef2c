import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { ChevronDown, ChevronRight } from "lucide-react";
import { memo, useCallback, useMemo, useState } from "react";
import type { TFunction } from "i18next";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { groupContacts, roleLabel, type ContactGroup, type ContactSummary } from "../../api/accountRecords";
import { attributeColumnsQuery, contactListQuery } from "../../api/accounts";
import { useCrmRights } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { Avatar, Badge, ListPage, listStatus, Skeleton, VirtualList } from "../../components";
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

  // Stable, so that the rows a scroll leaves in view are not drawn again.
  const toggle = useCallback(
    (id: string) =>
      setClosed((prev) => {
        const next = new Set(prev);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  const openUser = useCallback((id: string) => void navigate(`/users/${encodeURIComponent(id)}`), [navigate]);
  // Asked on every scroll step near the end; a page already on its way is not asked again (this
  // render may not know of it yet).
  const more = () => {
    if (list.hasNextPage && !list.isFetchingNextPage) void list.fetchNextPage({ cancelRefetch: false });
  };
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  return (
    <ListPage
      screen="nav.users"
      title={t("crm.users.title")}
      description={list.data ? t("crm.users.total", { count: total }) : undefined}
      add={{ label: t("crm.users.add"), onClick: add }}
      search={{ label: t("crm.users.searchPlaceholder"), value: text, onChange: setText }}
      status={listStatus({ loaded: list.data !== undefined, failed: list.isError || columns.isError, count: rows.length })}
      error={{
        title: t("crm.users.errorTitle"),
        description: t("crm.users.errorText"),
        onRetry: () => void (columns.isError ? columns.refetch() : list.refetch()),
        retrying: list.isFetching,
      }}
      empty={
        search.trim()
          ? { title: t("crm.users.noMatchTitle"), description: t("crm.users.noMatchText") }
          : { title: t("crm.users.emptyTitle"), description: t("crm.users.emptyText") }
      }
      placeholder={Array.from({ length: 3 }, (_, i) => (
        <div key={i} className="kit-stack">
          <Skeleton width="40%" />
          <Skeleton shape="block" height="64px" />
          <Skeleton shape="block" height="64px" />
        </div>
      ))}
      after={<CreateUserDrawer open={creating} onOpenChange={setCreating} />}
    >
      <VirtualList
        className="kit-list-page-list"
        items={rows}
        estimateSize={64}
        overscan={5}
        getKey={rowKey}
        label={t("crm.users.listLabel")}
        onEndReached={more}
        renderItem={(r) => (r.kind === "group" ? <GroupRow group={r.group} open={r.open} onToggle={toggle} t={t} /> : <ContactRow contact={r.contact} onOpen={openUser} t={t} />)}
      />
    </ListPage>
  );
}

const rowKey = (r: Row) => (r.kind === "group" ? `g:${r.group.id}` : `c:${r.groupId}:${r.contact.id}`);

// The rows take the screen's text function rather than each listening for language changes: rows
// come and go with every scroll step.
const GroupRow = memo(function GroupRow({ group, open, onToggle, t }: { group: ContactGroup; open: boolean; onToggle(id: string): void; t: TFunction }) {
  const name = group.name.trim() || t("crm.noAccount");
  return (
    <button type="button" className="kit-list-row crm-group" aria-expanded={open} onClick={() => onToggle(group.id)} aria-label={t(open ? "crm.users.collapse" : "crm.users.expand", { name })}>
      {open ? <ChevronDown aria-hidden="true" /> : <ChevronRight aria-hidden="true" />}
      <Avatar name={name} src={group.pictureUrl || null} size="sm" colorKey={`account:${group.id}`} />
      <span className="kit-list-row-title">{name}</span>
      <span className="kit-muted">{group.contacts.length}</span>
    </button>
  );
});

const ContactRow = memo(function ContactRow({ contact, onOpen, t }: { contact: ContactSummary; onOpen(id: string): void; t: TFunction }) {
  const label = roleLabel(contact.role, "list");
  const name = contact.user || t("crm.unknownUser");
  return (
    <button type="button" className="kit-list-row" onClick={() => onOpen(contact.id)} data-user-id={contact.id}>
      <Avatar name={name} src={contact.pictureUrl || null} colorKey={`user:${contact.id}`} />
      <span className="kit-list-row-main">
        <span className="kit-list-row-title">{name}</span>
        <span className="kit-muted">{contact.email}</span>
      </span>
      {contact.role && <Badge tone={label === "champion" ? "success" : label === "detractor" ? "danger" : "neutral"}>{label ? t(`crm.roles.${label}`) : contact.role}</Badge>}
      {contact.lastSeen && <span className="kit-muted">{formatLastSeen(contact.lastSeen)}</span>}
    </button>
  );
});
