import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";

// The reader follows new lines while within this distance of the bottom.
export const FOLLOW_SLACK_PX = 32;

export const isNearBottom = (el: { scrollTop: number; scrollHeight: number; clientHeight: number }) =>
  el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_SLACK_PX;

// A virtualised transcript list that keeps its end in view while the reader is at the end, and
// lets go as soon as the reader scrolls up. `mounted` changes whenever the scroll box itself is
// put in or taken out of the document, so the scroll listener moves with it.
// `startFollowing` false opens the list at its top (a finished transcript is read from the start).
export function useFollowedList(
  lines: readonly { id: number }[],
  options: { estimateSize: number; overscan: number; mounted: unknown[]; startFollowing?: boolean },
) {
  const scroller = useRef<HTMLDivElement>(null);
  const [follow, setFollow] = useState(options.startFollowing ?? true);
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => options.estimateSize,
    getItemKey: (i) => lines[i]!.id,
    overscan: options.overscan,
  });

  useLayoutEffect(() => {
    if (follow && lines.length > 0) virtualizer.scrollToIndex(lines.length - 1, { align: "end" });
  }, [follow, lines, virtualizer]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const onScroll = () => setFollow(isNearBottom(el));
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => el.removeEventListener("scroll", onScroll);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, options.mounted);

  return { scroller, follow, setFollow, virtualizer };
}
