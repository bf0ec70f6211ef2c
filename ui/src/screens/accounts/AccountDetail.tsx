import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate, useParams } from "react-router";
import { useMe } from "../../api/account";
import { accountFromOverview, activityDays, type AccountSummary, type ContactSummary } from "../../api/accountRecords";
import type { DealSummary } from "../../api/dealRecords";
import { accountActivityQuery, accountOverviewQuery, accountUsersQuery, cachedAccount, type AccountPage } from "../../api/accounts";
import { accountDealsQuery } from "../../api/deals";
import { keys } from "../../api/keys";
import { useScope } from "../../api/scope";
import { Avatar, Badge, Button, EmptyState, PageHeader, QueryState, Skeleton, Tabs } from "../../components";
import { formatDayLabel, formatMoney, formatTime, MISSING, organizationTimeZone } from "../../lib/format";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { trackViewedOnce } from "../../lib/reporting/viewedOnce";
import { useDealName } from "../deals/dealTexts";
import { intentTone } from "./AccountRow";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export default function AccountDetail() {
  const { t } = useTranslation();
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const scope = useScope();
  const me = useMe();
  const timezone = organizationTimeZone(me.data?.config as never);
  const queries = useQueryClient();
  const lists = queries.getQueriesData<{ pages: AccountPage[] }>({ queryKey: keys.crm.accountLists() }).flatMap(([, d]) => (d && Array.isArray(d.pages) ? [d] : []));
  const cached: AccountSummary | undefined = cachedAccount(lists, id);
  const overview = useQuery(accountOverviewQuery(scope, id, timezone));
  useEffect(() => {
    trackViewedOnce(AnalyticsEvent.ACCOUNT_VIEWED, "accountId", id);
  }, [id]);

  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate("/accounts")}>
      {t("crm.accounts.back")}
    </Button>
  );
  if (!cached && overview.data === undefined) {
    if (overview.isError || !scope.ready) {
      return (
        <section className="kit-page" data-screen="screens.accountDetail">
          <EmptyState title={t("crm.accounts.emptyTitle")} action={back} />
        </section>
      );
    }
    return (
      <section className="kit-page" data-screen="screens.accountDetail">
        <div role="status" aria-label={t("kit.loading")} className="kit-stack">
          <Skeleton shape="block" height="64px" />
          <Skeleton lines={4} />
        </div>
      </section>
    );
  }
  const account = accountFromOverview(overview.data, cached, id);
  const name = account.name;
  return (
    <section className="kit-page" data-screen="screens.accountDetail">
      {back}
      <PageHeader
        leading={<Avatar name={name} src={account.logo || null} size="lg" colorKey={`account:${account.id}`} />}
        title={name}
        description={[account.domain, account.industry].filter(Boolean).join(" · ")}
        actions={<Badge tone={intentTone[account.intentTrend]}>{t(`crm.intent.${account.intentTrend}`)}</Badge>}
      />
      <Tabs
        className="kit-fill-tabs"
        label={name}
        onValueChange={(tab) => track(AnalyticsEvent.VIEW_CHANGED, { screen: "account", view: tab, path: pathname })}
        tabs={[
          { value: "overview", label: t("crm.tabs.overview"), content: <Overview account={account} /> },
          { value: "activity", label: t("crm.tabs.activity"), content: <Activity accountId={account.id} timezone={timezone} /> },
          { value: "users", label: t("crm.tabs.users"), content: <Users accountId={account.id} /> },
          { value: "deals", label: t("crm.tabs.deals"), content: <Deals accountId={account.id} /> },
        ]}
      />
    </section>
  );
}

function Overview({ account }: { account: ReturnType<typeof accountFromOverview> }) {
  const { t } = useTranslation();
  const intent = ["High", "Medium", "Low"].includes(account.intentRaw) ? t(`crm.intent.${account.intentRaw as "High"}`) : account.intentRaw || MISSING;
  const figures: [string, string][] = [
    [t("crm.accounts.figureUsers"), String(account.usersCount)],
    [t("crm.accounts.figureRevenue"), account.dealValue > 0 ? formatMoney(account.dealValue) : MISSING],
    [t("crm.accounts.figureEvents"), account.totalEvents === null ? MISSING : String(account.totalEvents)],
    [t("crm.accounts.figureIntent"), intent],
  ];
  return (
    <div className="kit-stack">
      <div className="kit-figures">
        {figures.map(([label, value]) => (
          <div className="kit-card" key={label}>
            <span className="kit-muted">{label}</span>
            <strong>{value}</strong>
          </div>
        ))}
      </div>
      <dl className="kit-facts">
        <dt>{t("crm.accounts.owner")}</dt>
        <dd>{account.owner.name || t("crm.unassigned")}</dd>
        <dt>{t("crm.accounts.domain")}</dt>
        <dd>{account.domain || MISSING}</dd>
        <dt>{t("crm.accounts.industry")}</dt>
        <dd>{account.industry || MISSING}</dd>
      </dl>
    </div>
  );
}

function Activity({ accountId, timezone }: { accountId: string; timezone: string }) {
  const scope = useScope();
  const activity = useQuery(accountActivityQuery(scope, accountId, timezone));
  return <QueryState query={activity}>{(data) => <ActivityDays data={data} timezone={timezone} />}</QueryState>;
}

function ActivityDays({ data, timezone }: { data: unknown; timezone: string }) {
  const { t } = useTranslation();
  const days = activityDays(data);
  if (days.length === 0) return <EmptyState title={t("crm.noActivity")} description={t("crm.noActivityHint")} />;
  return (
    <div className="kit-stack">
      {days.map((d) => (
        <section key={d.day} className="kit-card">
          <h3>{formatDayLabel(d.day, timezone)}</h3>
          {d.users.map((u) => (
            <div key={u.id}>
              <strong>{u.name || t("crm.unknownUser")}</strong>
              <ul>
                {u.events.map((e, i) => (
                  <li key={i}>
                    {e.title || t("crm.event")} <span className="kit-muted">{formatTime(e.at)}</span>
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}

function Users({ accountId }: { accountId: string }) {
  const scope = useScope();
  const users = useInfiniteQuery(accountUsersQuery(scope, accountId));
  return <QueryState query={users}>{(data) => <UserRows contacts={data.pages.flatMap((p) => p.contacts)} users={users} />}</QueryState>;
}

function UserRows({ contacts, users }: { contacts: ContactSummary[]; users: { hasNextPage: boolean; isFetchingNextPage: boolean; fetchNextPage(): unknown } }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  if (contacts.length === 0) return <EmptyState title={t("crm.accounts.noUsers")} />;
  return (
    <div className="kit-stack">
      {contacts.map((c) => (
        <button type="button" key={c.id} className="kit-list-row" onClick={() => void navigate(`/users/${encodeURIComponent(c.id)}`)}>
          <Avatar name={c.user || t("crm.unknownUser")} src={c.pictureUrl || null} colorKey={`user:${c.id}`} />
          <span className="kit-list-row-main">
            <span className="kit-list-row-title">{c.user || t("crm.unknownUser")}</span>
            <span className="kit-muted">{[c.role, c.email].filter(Boolean).join(" · ")}</span>
          </span>
        </button>
      ))}
      {users.hasNextPage && (
        <Button busy={users.isFetchingNextPage} onClick={() => void users.fetchNextPage()}>
          {t("crm.loadMore")}
        </Button>
      )}
    </div>
  );
}

function Deals({ accountId }: { accountId: string }) {
  const scope = useScope();
  const queries = useQueryClient();
  const board = queries.getQueryData<DealSummary[]>(keys.deals(scope.orgName, scope.projectName));
  const fromBoard = board?.filter((d) => d.accountId === accountId);
  const asked = useQuery({ ...accountDealsQuery(scope, accountId), enabled: scope.ready && !fromBoard?.length });
  const source = fromBoard?.length ? { ...asked, data: fromBoard, isError: false } : asked;
  return <QueryState query={source}>{(deals) => <DealRows deals={deals} />}</QueryState>;
}

function DealRows({ deals }: { deals: DealSummary[] }) {
  const { t } = useTranslation();
  const nameOf = useDealName();
  const navigate = useNavigate();
  if (deals.length === 0) return <EmptyState title={t("crm.accounts.noDeals")} />;
  return (
    <div className="kit-stack">
      {deals.map((d) => (
        <button type="button" key={d.id} className="kit-list-row" onClick={() => void navigate(`/deals/${encodeURIComponent(d.id)}`)}>
          <span className="kit-list-row-main">
            <span className="kit-list-row-title">{nameOf(d)}</span>
            <span className="kit-muted">{d.closeDate || MISSING}</span>
          </span>
          <Badge>{d.stage}</Badge>
        </button>
      ))}
    </div>
  );
}
