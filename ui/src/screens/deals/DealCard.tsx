import { useDraggable } from "@dnd-kit/core";
import { Flag, MoreHorizontal } from "lucide-react";
import { useTranslation } from "react-i18next";
import { priorityOpacity, type BoardColumn, type DealSummary } from "../../api/dealRecords";
import { DropdownMenu, IconButton } from "../../components";
import { formatMoney } from "../../lib/format";
import { useDealName } from "./dealTexts";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export function DealCardBody({ deal }: { deal: DealSummary }) {
  const { t } = useTranslation();
  const nameOf = useDealName();
  return (
    <>
      <span className="kit-list-row-title">{nameOf(deal)}</span>
      <span className="kit-muted">{deal.accountName || t("crm.unknownAccount")}</span>
      <span className="kit-muted">
        <Flag className="deal-flag" aria-hidden="true" style={{ opacity: priorityOpacity(deal.dealPriority) }} size={14} />{" "}
        {deal.value === null ? t("crm.deals.noValue") : formatMoney(deal.value)}
      </span>
    </>
  );
}

// A card is dragged by its main area (pointer after 4 px, or Space and the arrow keys), opened by
// a press or Enter, and moved through its menu as well.
export function DealCard({ deal, columns, onOpen, onMove }: { deal: DealSummary; columns: BoardColumn[]; onOpen(id: string): void; onMove(deal: DealSummary, stage: string): void }) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, isDragging } = useDraggable({ id: deal.id, data: { deal } });
  const name = useDealName()(deal);
  return (
    <div className="deal-card" data-dragging={isDragging || undefined} data-deal-id={deal.id}>
      <div
        ref={setNodeRef}
        className="deal-card-main"
        {...attributes}
        {...listeners}
        aria-label={name}
        onClick={() => onOpen(deal.id)}
        onKeyDown={(e) => {
          if (e.key === "Enter") onOpen(deal.id);
          else listeners?.onKeyDown?.(e);
        }}
      >
        <DealCardBody deal={deal} />
      </div>
      <DropdownMenu
        trigger={<IconButton label={`${t("crm.deals.moveTo")}: ${name}`} icon={<MoreHorizontal />} size="sm" />}
        items={[
          { heading: t("crm.deals.moveTo") },
          ...columns
            .filter((c) => c.stageId !== null)
            .map((c) => ({ label: c.stage, disabled: c.stage === deal.stage, onSelect: () => onMove(deal, c.stage) })),
        ]}
      />
    </div>
  );
}
