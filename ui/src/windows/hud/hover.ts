// The hud is dimmed unless the pointer is over it. A transparent always-on-top window gets no
// reliable enter and leave events on every desktop, so the page asks the shell where the cursor
// and the window are.

import type { Position, Size, WindowOps } from "../../shell";

export const HOVER_POLL_MS = 150;

// Edges count as inside: a cursor resting on the window's last pixel column is over it.
export function isInside(cursor: Position, origin: Position, size: Size): boolean {
  return cursor.x >= origin.x && cursor.x <= origin.x + size.width && cursor.y >= origin.y && cursor.y <= origin.y + size.height;
}

// Polls at once and then every HOVER_POLL_MS until the returned function is called.
export function watchHover(win: WindowOps, onChange: (hovered: boolean) => void, onError: (error: unknown) => void): () => void {
  let stopped = false;
  let busy = false;
  const poll = async () => {
    // A slow answer must not stack polls behind it.
    if (busy) return;
    busy = true;
    try {
      const [cursor, origin, size] = await Promise.all([win.cursorPosition(), win.outerPosition(), win.outerSize()]);
      if (!stopped) onChange(isInside(cursor, origin, size));
    } catch (error) {
      onError(error);
    } finally {
      busy = false;
    }
  };
  void poll();
  const timer = setInterval(() => void poll(), HOVER_POLL_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
