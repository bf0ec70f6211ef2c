// The booking types as rows of cards, as many to a row as the width holds (18rem each at least),
// and only the rows in view in the page: a project may have thousands.

import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { VirtualList } from "../../components";

// One row: a card's fixed height (scheduling.css) and the gap below it.
const ROW_PX = 132;
const CARD_MIN_PX = 288;
const GAP_PX = 12;

const rowKey = <T extends { id: string }>(row: readonly T[]) => row[0].id;

export function BookingCards<T extends { id: string }>({ cards, label, renderCard }: { cards: readonly T[]; label: string; renderCard(card: T): ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  const [perRow, setPerRow] = useState(1);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const fit = () => setPerRow(Math.max(1, Math.floor((el.clientWidth + GAP_PX) / (CARD_MIN_PX + GAP_PX))));
    fit();
    const watch = new ResizeObserver(fit);
    watch.observe(el);
    return () => watch.disconnect();
  }, []);
  const rows = useMemo(() => {
    const out: T[][] = [];
    for (let i = 0; i < cards.length; i += perRow) out.push(cards.slice(i, i + perRow));
    return out;
  }, [cards, perRow]);
  return (
    <div ref={box} className="booking-cards-box">
      <VirtualList
        className="booking-cards-list"
        items={rows}
        estimateSize={ROW_PX}
        overscan={3}
        getKey={rowKey}
        label={label}
        renderItem={(row) => (
          <div className="booking-cards" style={{ gridTemplateColumns: `repeat(${perRow}, minmax(0, 1fr))` }}>
            {row.map(renderCard)}
          </div>
        )}
      />
    </div>
  );
}
