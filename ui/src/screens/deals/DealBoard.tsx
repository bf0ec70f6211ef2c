import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  pointerWithin,
  rectIntersection,
  useDroppable,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type KeyboardCoordinateGetter,
} from "@dnd-kit/core";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { BoardColumn, DealSummary } from "../../api/dealRecords";
import { formatCompactMoney } from "../../lib/format";
import { VirtualList } from "../../components";
import { DealCard, DealCardBody } from "./DealCard";
import { useDealName } from "./dealTexts";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const columnId = (stage: string) => `column:${stage}`;
const dealKey = (d: DealSummary) => d.id;
// A card's height with the gap below it (deals.css gives every card this one height).
const CARD_PX = 92;

// The arrow keys carry a picked-up card to the centre of the column beside it.
const besideColumn: KeyboardCoordinateGetter = (event, { context, currentCoordinates }) => {
  const step = event.code === "ArrowRight" ? 1 : event.code === "ArrowLeft" ? -1 : 0;
  if (!step) return undefined;
  event.preventDefault();
  const columns = [...context.droppableRects.entries()]
    .filter(([id]) => String(id).startsWith("column:"))
    .map(([, rect]) => rect)
    .sort((a, b) => a.left - b.left);
  if (columns.length === 0) return currentCoordinates;
  const x = currentCoordinates.x;
  let at = columns.findIndex((r) => x >= r.left && x < r.left + r.width);
  if (at === -1) at = x < columns[0].left ? -1 : columns.length;
  const next = columns[Math.min(columns.length - 1, Math.max(0, at + step))];
  return { x: next.left + next.width / 2, y: Math.min(currentCoordinates.y, next.top + next.height / 2) };
};

// Columns are the only drop targets: the column under the pointer, else the one overlapped most.
const columnsOnly: CollisionDetection = (args) => {
  const within = pointerWithin(args);
  return within.length ? within : rectIntersection(args);
};

function Column({ column, columns, onOpen, onMove }: { column: BoardColumn; columns: BoardColumn[]; onOpen(id: string): void; onMove(deal: DealSummary, stage: string): void }) {
  const { t } = useTranslation();
  const { setNodeRef, isOver } = useDroppable({ id: columnId(column.stage), data: { column } });
  const total = formatCompactMoney(column.totalValue);
  return (
    <section ref={setNodeRef} className="deal-column" data-over={isOver || undefined} data-stage={column.stage} aria-label={t("crm.deals.columnLabel", { stage: column.stage, count: column.deals.length, total })}>
      <header className="deal-column-head">
        <h2>{column.stage}</h2>
        <span className="kit-muted">
          {column.deals.length} · {total}
        </span>
      </header>
      {/* Only the cards in view are drawn: a column may hold thousands. */}
      <VirtualList
        className="deal-column-cards"
        items={column.deals}
        estimateSize={CARD_PX}
        overscan={4}
        getKey={dealKey}
        label={column.stage}
        renderItem={(d) => (
          <div className="deal-column-slot">
            <DealCard deal={d} columns={columns} onOpen={onOpen} onMove={onMove} />
          </div>
        )}
      />
    </section>
  );
}

export function DealBoard({ columns, onOpen, onMove }: { columns: BoardColumn[]; onOpen(id: string): void; onMove(deal: DealSummary, stage: string): void }) {
  const { t } = useTranslation();
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: besideColumn, keyboardCodes: { start: ["Space"], cancel: ["Escape"], end: ["Space", "Enter"] } }),
  );
  const [active, setActive] = useState<DealSummary | null>(null);
  const dealName = useDealName();
  const nameOf = (id: unknown) => {
    const deal = columns.flatMap((c) => c.deals).find((d) => d.id === id);
    return deal ? dealName(deal) : "";
  };
  const stageOf = (id: unknown) => String(id ?? "").replace(/^column:/, "");
  const end = (e: DragEndEvent) => {
    setActive(null);
    const deal = e.active.data.current?.deal as DealSummary | undefined;
    const target = e.over?.data.current?.column as BoardColumn | undefined;
    if (deal && target) onMove(deal, target.stage);
  };
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={columnsOnly}
      onDragStart={(e) => setActive((e.active.data.current?.deal as DealSummary) ?? null)}
      onDragEnd={end}
      onDragCancel={() => setActive(null)}
      accessibility={{
        screenReaderInstructions: { draggable: t("crm.deals.dragHint") },
        announcements: {
          onDragStart: ({ active: a }) => t("crm.deals.picked", { name: nameOf(a.id) }),
          onDragOver: ({ active: a, over }) => (over ? t("crm.deals.over", { name: nameOf(a.id), stage: stageOf(over.id) }) : undefined),
          onDragEnd: ({ active: a, over }) => (over ? t("crm.deals.dropped", { name: nameOf(a.id), stage: stageOf(over.id) }) : t("crm.deals.cancelled", { name: nameOf(a.id) })),
          onDragCancel: ({ active: a }) => t("crm.deals.cancelled", { name: nameOf(a.id) }),
        },
      }}
    >
      <div className="deal-board" role="group" aria-label={t("crm.deals.boardLabel")}>
        {columns.map((c) => (
          <Column key={c.stage} column={c} columns={columns} onOpen={onOpen} onMove={onMove} />
        ))}
      </div>
      <DragOverlay>{active ? <div className="deal-card deal-card-overlay"><div className="deal-card-main"><DealCardBody deal={active} /></div></div> : null}</DragOverlay>
    </DndContext>
  );
}
