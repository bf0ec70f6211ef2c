// Every page-wide singleton (the store, the token holder, the cached clients and controllers)
// says here how it goes back to a fresh page, so tests reset them all in one place.
const resets: (() => void)[] = [];

export function onPageReset(reset: () => void): void {
  resets.push(reset);
}

export function resetPage(): void {
  for (const reset of resets) reset();
}
