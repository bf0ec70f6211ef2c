import { useCallback, useEffect, useLayoutEffect, useState } from "react";
import { isNearBottom } from "../recording/followedList";

// A list that follows what is appended while the reader stays within reach of its end; once they
// scroll up it stays put and offers the way back down. The list may come and go with its content,
// hence the callback ref.
export function useFollowBottom<E extends HTMLElement>(changed: unknown, smooth = false) {
  const [el, ref] = useState<E | null>(null);
  const [follow, setFollow] = useState(true);

  useLayoutEffect(() => {
    if (!el || !follow) return;
    if (smooth && typeof el.scrollTo === "function") el.scrollTo({ top: el.scrollHeight, behavior: "smooth" });
    else el.scrollTop = el.scrollHeight;
  }, [el, changed, follow, smooth]);

  useEffect(() => {
    if (!el) return;
    const onScroll = () => setFollow(isNearBottom(el));
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => el.removeEventListener("scroll", onScroll);
  }, [el]);

  const toBottom = useCallback(() => setFollow(true), []);
  return { ref, follow, toBottom };
}
