import { Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { useCrmRights } from "../../api/permissions";
import { boardColumns, dealMatches } from "../../api/dealRecords";
import { Button, EmptyState, ErrorState, PageHeader, Skeleton, TextInput } from "../../components";
import { CreateDealDrawer } from "./CreateDealDrawer";
import { DealBoard } from "./DealBoard";
import { useBoardDeals, useDealMove, usePipeline } from "./useDeals";
import "./deals.css";
import "../../i18n/chunkTexts/crm";

export default function DealsScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const rights = useCrmRights();
  const pipeline = usePipeline();
  const { deals, query } = useBoardDeals();
  const { move, shown } = useDealMove();
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const visible = useMemo(() => (deals ? shown(deals).filter((d) => dealMatches(d, search)) : undefined), [deals, shown, search]);
  const columns = useMemo(() => (visible ? boardColumns(visible, pipeline) : []), [visible, pipeline]);
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  let body;
  if (deals === undefined && query.isError) {
    body = <ErrorState title={t("crm.deals.errorTitle")} description={t("crm.deals.errorText")} onRetry={() => void query.refetch()} retrying={query.isFetching} />;
  } else if (deals === undefined) {
    body = (
      <div role="status" aria-label={t("kit.loading")} className="deal-board">
        {Array.from({ length: 8 }, (_, i) => (
          <div key={i} className="deal-column">
            <Skeleton width="60%" />
            <Skeleton shape="block" height="72px" />
            <Skeleton shape="block" height="72px" />
          </div>
        ))}
      </div>
    );
  } else if (deals.length === 0) {
    body = <EmptyState title={t("crm.deals.emptyTitle")} description={t("crm.deals.emptyText")} />;
  } else if (visible!.length === 0) {
    body = <EmptyState title={t("crm.deals.noMatchTitle")} description={t("crm.deals.noMatchText")} />;
  } else {
    body = <DealBoard columns={columns} onOpen={(id) => void navigate(`/deals/${encodeURIComponent(id)}`)} onMove={(d, stage) => void move(d, stage)} />;
  }

  return (
    <section className="crm-screen" data-screen="nav.deals">
      <PageHeader
        title={t("crm.deals.title")}
        actions={
          <Button variant="primary" icon={<Plus />} onClick={add}>
            {t("crm.deals.add")}
          </Button>
        }
      />
      <div className="crm-controls">
        <TextInput
          className="crm-search"
          type="search"
          leading={<Search />}
          aria-label={t("crm.deals.searchPlaceholder")}
          placeholder={t("crm.deals.searchPlaceholder")}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {body}
      <CreateDealDrawer open={creating} onOpenChange={setCreating} />
    </section>
  );
}
