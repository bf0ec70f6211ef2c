// Waiting for the user to answer a permission prompt: check every 1500 ms until the answer is
// decided, for at most 60 s from the start.

import { wait } from "../../../lib/wait";

export const POLL_INTERVAL_MS = 1500;
export const POLL_LIMIT_MS = 60_000;

export type PollOutcome = 1 | -1 | "timeout";

export async function pollPermission(check: () => Promise<unknown>, now: () => number = Date.now): Promise<PollOutcome> {
  const start = now();
  for (;;) {
    await wait(POLL_INTERVAL_MS);
    if (now() - start >= POLL_LIMIT_MS) return "timeout";
    let code: unknown = 0;
    try {
      code = await check();
    } catch {
      // A check that fails decides nothing; the next one may.
    }
    if (code === 1 || code === -1) return code;
  }
}
