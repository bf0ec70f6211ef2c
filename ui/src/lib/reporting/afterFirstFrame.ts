// Resolves once the page has put its first frame on screen, or after `limit` ms at most: a window
// that is hidden at start draws no frames, and what waits here must not wait for ever.
export function afterFirstFrame(limit = 2000): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limit);
    if (typeof requestAnimationFrame !== "function") return;
    requestAnimationFrame(() =>
      // The frame callback runs before painting; the next task runs after it.
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}
