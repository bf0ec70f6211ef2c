import { useVirtualizer } from "@tanstack/react-virtual";
import { useEffect, useRef, type Key, type ReactNode } from "react";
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
  // Called when the last row comes into view, to fetch the next page.
  onEndReached?(): void;
  className?: string;
}

// Only the rows in view (and a few beyond) are in the page, whatever the list's length. The list
// is its own scroll box: give it a height (its parent's, by default) through its class.
export function VirtualList<T>({ items, renderItem, estimateSize, getKey, measure = false, overscan = 6, label, onEndReached, className }: VirtualListProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => estimateSize,
    getItemKey: getKey ? (i) => getKey(items[i], i) : undefined,
    overscan,
  });
  const rows = virtualizer.getVirtualItems();
  const lastShown = rows.length ? rows[rows.length - 1].index : -1;

  const endReached = useRef(onEndReached);
  useEffect(() => {
    endReached.current = onEndReached;
  });
  useEffect(() => {
    if (items.length > 0 && lastShown === items.length - 1) endReached.current?.();
  }, [lastShown, items.length]);

  return (
    // Focusable, so that the keyboard scrolls it.
    <div ref={scroller} className={["kit-virtual-list", className].filter(Boolean).join(" ")} tabIndex={0} role="list" aria-label={label}>
      <div className="kit-virtual-list-space" style={{ height: virtualizer.getTotalSize() }}>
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
