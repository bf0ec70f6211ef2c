import { useVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useRef, type Key, type ReactNode } from "react";
import "./VirtualList.css";

export interface VirtualListProps<T> {
  items: readonly T[];
  renderItem(item: T, index: number): ReactNode;
  // The row height in pixels, exact for fixed rows and a first guess for measured ones.
  estimateSize: number;
  getKey?(item: T, index: number): Key;
  // Rows of differing heights (transcript lines): each is measured once drawn.
  measure?: boolean;
  // Rows drawn beyond each edge of the visible window, so a fast scroll shows no blank.
  overscan?: number;
  // Names the list for a screen reader.
  label: string;
  // Called while the scroll is within 100 px of the end (and when the rows do not fill the box), to
  // fetch the next page; it comes again on each scroll step there, so the caller asks one at a time.
  onEndReached?(): void;
  className?: string;
}

// How near the end of its rows the scroll must come for the next page to be asked.
const END_DISTANCE = 100;

// Only the rows in view (and a few beyond) are in the page, whatever the list's length. The list
// is its own scroll box: give it a height (its parent's, by default) through its class.
export function VirtualList<T>({ items, renderItem, estimateSize, getKey, measure = false, overscan = 6, label, onEndReached, className }: VirtualListProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  // Both kept the same from one scroll step to the next: the virtualizer works out every row's
  // place again (all 2,000 of them) whenever the key function changes.
  const itemKey = useCallback((i: number) => getKey!(items[i], i), [getKey, items]);
  const size = useCallback(() => estimateSize, [estimateSize]);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: size,
    getItemKey: getKey ? itemKey : undefined,
    overscan,
  });
  const rows = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();

  const endReached = useRef(onEndReached);
  useEffect(() => {
    endReached.current = onEndReached;
  });
  const nearEnd = useCallback(() => {
    const box = scroller.current;
    if (box && items.length > 0 && total - box.scrollTop - box.clientHeight <= END_DISTANCE) endReached.current?.();
  }, [items.length, total]);
  // Also when the rows change: a page that leaves the end within reach asks for the next one.
  useEffect(nearEnd, [nearEnd]);

  return (
    // Focusable, so that the keyboard scrolls it.
    <div
      ref={scroller}
      className={["kit-virtual-list", className].filter(Boolean).join(" ")}
      tabIndex={0}
      role="list"
      aria-label={label}
      onScroll={onEndReached ? nearEnd : undefined}
    >
      <div className="kit-virtual-list-space" style={{ height: total }}>
        {rows.map((row) => (
          <div
            key={row.key}
            role="listitem"
            aria-setsize={items.length}
            aria-posinset={row.index + 1}
            data-index={row.index}
            ref={measure ? virtualizer.measureElement : undefined}
            className="kit-virtual-list-row"
            style={{ transform: `translateY(${row.start}px)`, height: measure ? undefined : row.size }}
          >
            {renderItem(items[row.index], row.index)}
          </div>
        ))}
      </div>
    </div>
  );
}
