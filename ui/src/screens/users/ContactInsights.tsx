// The panels of a contact's overview fed by what the cloud has learnt about it: the generated
// summary, the events of the last 30 days in figures, and the most triggered events and most
// visited pages. Each panel loads, fails and empties on its own, so one slow answer holds up
// nothing else.

import { useQuery, type UseQueryResult } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { contactEventOverviewQuery, contactRankedQuery, contactSummaryQuery } from "../../api/accounts";
import { overviewFigures, rankedItems, summaryText, type RankedItem } from "../../api/contactInsights";
import { readableEntries } from "../../api/crmReport";
import { useScope } from "../../api/scope";
import { QueryState, Skeleton } from "../../components";
import { toTitleCase } from "../../lib/format";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const KNOWN_FIGURES = ["totalEvents", "pageViews", "sessions", "lastEventAt"] as const;
type KnownFigure = (typeof KNOWN_FIGURES)[number];

// An entry that is no object is reported once a page per kind; one without a name is only left out.
const skipped = (kind: string) => (entry: unknown) => void readableEntries([entry], kind);

function Panel<T>({ title, query, read, children }: { title: string; query: UseQueryResult<unknown>; read(data: unknown): T; children(value: T): ReactNode }) {
  return (
    <section className="kit-card" aria-label={title} aria-busy={query.data === undefined && !query.isError}>
      <h3>{title}</h3>
      <QueryState query={query} compact placeholder={<Skeleton lines={2} />}>
        {(data) => children(read(data))}
      </QueryState>
    </section>
  );
}

function Ranked({ items, empty }: { items: RankedItem[]; empty: string }) {
  const { t } = useTranslation();
  if (items.length === 0) return <p className="kit-muted">{empty}</p>;
  return (
    <ol className="kit-stack">
      {items.map((item, i) => (
        <li key={`${i}:${item.name}`}>
          {item.name}
          {item.count !== null && <span className="kit-muted"> · {t("crm.users.insights.times", { count: item.count })}</span>}
        </li>
      ))}
    </ol>
  );
}

export function ContactInsights({ userId, timezone }: { userId: string; timezone: string }) {
  const { t } = useTranslation();
  const scope = useScope();
  const summary = useQuery(contactSummaryQuery(scope, userId));
  const overview = useQuery(contactEventOverviewQuery(scope, userId, timezone));
  const events = useQuery(contactRankedQuery(scope, userId, "triggered-events"));
  const pages = useQuery(contactRankedQuery(scope, userId, "visited-pages"));
  const figureLabel = (key: string) => ((KNOWN_FIGURES as readonly string[]).includes(key) ? t(`crm.users.insights.${key as KnownFigure}`) : toTitleCase(key));
  return (
    <div className="kit-figures">
      <Panel title={t("crm.users.insights.summary")} query={summary} read={summaryText}>
        {(text) => (text ? <p>{text}</p> : <p className="kit-muted">{t("crm.users.insights.noSummary")}</p>)}
      </Panel>
      <Panel title={t("crm.users.insights.eventOverview")} query={overview} read={overviewFigures}>
        {(figures) =>
          figures.length ? (
            <dl className="kit-facts">
              {figures.map((f) => [<dt key={`k:${f.key}`}>{figureLabel(f.key)}</dt>, <dd key={`v:${f.key}`}>{f.value}</dd>])}
            </dl>
          ) : (
            <p className="kit-muted">{t("crm.users.insights.noEvents")}</p>
          )
        }
      </Panel>
      <Panel title={t("crm.users.insights.topEvents")} query={events} read={(d) => rankedItems(d, skipped("contact event"))}>
        {(items) => <Ranked items={items} empty={t("crm.users.insights.noEvents")} />}
      </Panel>
      <Panel title={t("crm.users.insights.topPages")} query={pages} read={(d) => rankedItems(d, skipped("visited page"))}>
        {(items) => <Ranked items={items} empty={t("crm.users.insights.noPages")} />}
      </Panel>
    </div>
  );
}
