import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import type { DealSummary } from "../../api/dealRecords";
import { Badge } from "../../components/Badge";
import { EmptyState } from "../../components/EmptyState";
import { ErrorState } from "../../components/ErrorState";
import { Skeleton } from "../../components/Skeleton";
import { VirtualList } from "../../components/VirtualList";
import { formatMoney } from "../../lib/format";
import "../../i18n/chunkTexts/crm";
import "../../i18n/chunkTexts/home";

export const DEAL_CARD_PX = 76;

export function DealTile({ deal, onOpen }: { deal: DealSummary; onOpen(id: string): void }) {
  const { t } = useTranslation();
  const stage = deal.stage.trim();
  return (
    <button type="button" className="home-deal" data-deal-id={deal.id} onClick={() => onOpen(deal.id)}>
      <span className="home-deal-head">
        <span className="crm-row-title">{deal.name || t("crm.deals.untitled")}</span>
        {stage && <Badge tone="accent">{stage}</Badge>}
      </span>
      <span className="home-deal-foot">
        <span className="crm-muted">{deal.accountName}</span>
        <span className="home-deal-value">{deal.value === null ? t("crm.deals.noValue") : formatMoney(deal.value)}</span>
      </span>
    </button>
  );
}

export function HomeDeals({ deals, failed, retrying, onRetry }: { deals: DealSummary[] | undefined; failed: boolean; retrying: boolean; onRetry(): void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  if (deals === undefined && failed) {
    return <ErrorState title={t("home.dealsErrorTitle")} description={t("home.dealsErrorText")} onRetry={onRetry} retrying={retrying} />;
  }
  if (deals === undefined) {
    return (
      <div role="status" aria-busy="true" aria-label={t("kit.loading")} className="home-stack" data-query-state="loading">
        {Array.from({ length: 3 }, (_, i) => (
          <Skeleton key={i} shape="block" height={`${DEAL_CARD_PX - 8}px`} />
        ))}
      </div>
    );
  }
  if (deals.length === 0) return <EmptyState title={t("home.noDealsTitle")} description={t("home.noDealsText")} />;
  return (
    <div className="home-deals">
      <h2 className="home-section-title" id="home-deals-title">
        {t("home.activeDeals")} <Badge>{deals.length}</Badge>
      </h2>
      <VirtualList
        className="home-deals-list"
        label={t("home.dealsLabel")}
        items={deals}
        estimateSize={DEAL_CARD_PX}
        getKey={(d) => d.id}
        renderItem={(d) => <DealTile deal={d} onOpen={(id) => void navigate(`/deals/${encodeURIComponent(id)}`)} />}
      />
    </div>
  );
}
