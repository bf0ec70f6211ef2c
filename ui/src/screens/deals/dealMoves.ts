// What the board shows of the stage moves it has sent, over whichever list feeds it (the cloud's
// or the daemon's). Moves of one deal reach the cloud one after another; while any is on its way
// the deal shows the last stage asked for. Once none is, it shows the last stage the cloud took,
// until the feeding list is replaced (the daemon sends its deals again, or the cloud list is
// read or patched); a move the cloud refused leaves the stage the cloud still has.

export interface DealMove {
  // The stage shown.
  shown: string;
  // Moves sent and not yet answered.
  pending: number;
  // The stage of the last move the cloud took, if any.
  taken: string | null;
}

export type DealMoves = ReadonlyMap<string, DealMove>;

export type DealMoveEvent =
  | { type: "sent"; dealId: string; stage: string }
  | { type: "taken"; dealId: string; stage: string }
  | { type: "refused"; dealId: string }
  | { type: "listReplaced" };

export function dealMovesStep(moves: DealMoves, event: DealMoveEvent): DealMoves {
  if (event.type === "listReplaced") {
    const settled = [...moves].filter(([, m]) => m.pending === 0);
    if (settled.length === 0) return moves;
    const next = new Map(moves);
    for (const [id] of settled) next.delete(id);
    return next;
  }
  const next = new Map(moves);
  const m = moves.get(event.dealId);
  if (event.type === "sent") {
    next.set(event.dealId, { shown: event.stage, pending: (m?.pending ?? 0) + 1, taken: m?.taken ?? null });
    return next;
  }
  if (!m) return moves;
  const pending = Math.max(0, m.pending - 1);
  const taken = event.type === "taken" ? event.stage : m.taken;
  if (pending > 0) next.set(event.dealId, { ...m, pending, taken });
  else if (taken !== null) next.set(event.dealId, { shown: taken, pending, taken });
  else next.delete(event.dealId);
  return next;
}

export function withMoves<T extends { id: string; stage: string }>(deals: readonly T[], moves: DealMoves): T[] {
  if (moves.size === 0) return [...deals];
  return deals.map((d) => {
    const m = moves.get(d.id);
    return m && m.shown !== d.stage ? { ...d, stage: m.shown } : d;
  });
}
