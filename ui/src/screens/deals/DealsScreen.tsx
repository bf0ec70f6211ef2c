import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { useCrmRights } from "../../api/permissions";
import { boardColumns, dealMatches } from "../../api/dealRecords";
import { ListPage, listStatus, Skeleton } from "../../components";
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
  const { move, shown } = useDealMove(deals);
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const visible = useMemo(() => (deals ? shown(deals).filter((d) => dealMatches(d, search)) : undefined), [deals, shown, search]);
  const columns = useMemo(() => (visible ? boardColumns(visible, pipeline) : []), [visible, pipeline]);
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));

  return (
    <ListPage
      screen="nav.deals"
      title={t("crm.deals.title")}
      add={{ label: t("crm.deals.add"), onClick: add }}
      search={{ label: t("crm.deals.searchPlaceholder"), value: search, onChange: setSearch }}
      status={listStatus({ loaded: deals !== undefined, failed: query.isError, count: visible?.length ?? 0 })}
      error={{ title: t("crm.deals.errorTitle"), description: t("crm.deals.errorText"), onRetry: () => void query.refetch(), retrying: query.isFetching }}
      empty={
        deals?.length
          ? { title: t("crm.deals.noMatchTitle"), description: t("crm.deals.noMatchText") }
          : { title: t("crm.deals.emptyTitle"), description: t("crm.deals.emptyText") }
      }
      placeholder={
        <div className="deal-board">
          {Array.from({ length: 8 }, (_, i) => (
            <div key={i} className="deal-column">
              <Skeleton width="60%" />
              <Skeleton shape="block" height="72px" />
              <Skeleton shape="block" height="72px" />
            </div>
          ))}
        </div>
      }
      after={<CreateDealDrawer open={creating} onOpenChange={setCreating} />}
    >
      <DealBoard columns={columns} onOpen={(id) => void navigate(`/deals/${encodeURIComponent(id)}`)} onMove={(d, stage) => void move(d, stage)} />
    </ListPage>
  );
}
