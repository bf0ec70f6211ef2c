// What a test tells the assistant sockets to do: refuse upgrades, open slowly, answer pings or
// keep silent, and which messages to send. Coaching scripts are keyed by meeting id (the socket
// names no user until its auth message), chat scripts by the user the query's token stands for.

export interface SocketScript {
  // Upgrades still to refuse (an HTTP error before the upgrade: the page sees 1006, never open).
  refuseUpgrades: number;
  // Time the upgrade is held before it completes.
  openDelayMs: number;
  // False: pings get no pong.
  pong: boolean;
  // Coaching: sent after a good auth, in order, after "ready".
  // Chat: one entry per question, in order (an entry is one frame or a list of frames); once
  // they run out each question gets an answer that repeats it.
  messages: unknown[];
}

export const defaultScript = (): SocketScript => ({ refuseUpgrades: 0, openDelayMs: 0, pong: true, messages: [] });

export function scriptFrom(body: Record<string, unknown>): SocketScript {
  const s = defaultScript();
  if (body.refuseUpgrades !== undefined) {
    if (!Number.isInteger(body.refuseUpgrades) || (body.refuseUpgrades as number) < 0) throw new Error("refuseUpgrades must be a whole number");
    s.refuseUpgrades = body.refuseUpgrades as number;
  }
  if (body.openDelayMs !== undefined) {
    if (typeof body.openDelayMs !== "number" || body.openDelayMs < 0 || body.openDelayMs > 60_000) throw new Error("openDelayMs must be 0 to 60000");
    s.openDelayMs = body.openDelayMs;
  }
  if (body.pong !== undefined) {
    if (typeof body.pong !== "boolean") throw new Error("pong must be true or false");
    s.pong = body.pong;
  }
  if (body.messages !== undefined) {
    if (!Array.isArray(body.messages)) throw new Error("messages must be a list");
    s.messages = body.messages;
  }
  return s;
}

// What one socket family saw for one key, for tests to read back.
export interface SocketRecord {
  // The organization and project each upgrade named, decoded.
  scopes: { orgName: string; projectName: string }[];
  upgrades: number;
  refused: number;
  opened: number;
  received: unknown[];
  closes: { code: number; reason: string }[];
}

export const emptyRecord = (): SocketRecord => ({ scopes: [], upgrades: 0, refused: 0, opened: 0, received: [], closes: [] });
