import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";

// The reader follows new lines while within this distance of the bottom.
export const FOLLOW_SLACK_PX = 32;

export const isNearBottom = (el: { scrollTop: number; scrollHeight: number; clientHeight: number }) =>
  el.scrollHeight - el.scrollTop - el.clientHeight <= FOLLOW_SLACK_PX;

// The one follow-the-end rule for every list that grows at its end (the transcripts, the coach's
// items): while the reader is within reach of the end, each change of `changed` brings the end
// into view through `toEnd`; scrolling up lets go, and `setFollow(true)` comes back. The box may
// come and go with its content, hence the callback ref.
export function useFollowBottom<E extends HTMLElement>(toEnd: (el: E) => void, changed: unknown, startFollowing = true) {
  const [el, ref] = useState<E | null>(null);
  const [follow, setFollow] = useState(startFollowing);

  useLayoutEffect(() => {
    if (el && follow) toEnd(el);
    // `toEnd` is the caller's way down, not a reason to go down again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [el, follow, changed]);

  useEffect(() => {
    if (!el) return;
    const onScroll = () => setFollow(isNearBottom(el));
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => el.removeEventListener("scroll", onScroll);
  }, [el]);

  const toBottom = useCallback(() => setFollow(true), []);
  return { el, ref, follow, setFollow, toBottom };
}

// A plain list's end: its last pixel, smoothly where asked.
export const scrollToEnd = (smooth: boolean) => (el: HTMLElement) => {
  if (smooth && typeof el.scrollTo === "function") el.scrollTo({ top: el.scrollHeight, behavior: "smooth" });
  else el.scrollTop = el.scrollHeight;
};

// A virtualised transcript list on the same rule: only the lines in view are in the document.
// `startFollowing` false opens the list at its top (a finished transcript is read from the start).
export function useFollowedList(lines: readonly { id: number }[], options: { estimateSize: number; overscan: number; startFollowing?: boolean }) {
  let last = () => undefined as void;
  const followed = useFollowBottom<HTMLDivElement>(() => last(), lines, options.startFollowing ?? true);
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => followed.el,
    estimateSize: () => options.estimateSize,
    getItemKey: (i) => lines[i]!.id,
    overscan: options.overscan,
  });
  last = () => {
    if (lines.length > 0) virtualizer.scrollToIndex(lines.length - 1, { align: "end" });
  };
  return { scroller: followed.ref, scrollElement: followed.el, follow: followed.follow, setFollow: followed.setFollow, virtualizer };
}
