// Named instants of the page's start. The program reads them among its start-up marks when those
// are on; otherwise they are entries in the page's timeline that nothing reads.
export function startupMark(name: string): void {
  try {
    performance.mark(`corvane:${name}`);
  } catch {
    // A page without the timing interface starts the same.
  }
}
