// The daemon's token, read by the native side from "ipc-token" in the data directory.
import type { Shell } from "../shell";
import { addBreadcrumb } from "../lib/reporting";
import { wait } from "../lib/wait";

export const TOKEN_ATTEMPTS = 3;
export const TOKEN_RETRY_MS = 500;

// One attempt; a failure leaves a breadcrumb that never carries the token.
export async function readTokenOnce(shell: Shell): Promise<string | null> {
  try {
    const token = await shell.invoke<unknown>("read_ipc_token");
    return typeof token === "string" && token.length > 0 ? token : null;
  } catch (error) {
    const kind = error && typeof error === "object" && "kind" in error ? String((error as { kind: unknown }).kind) : typeof error;
    addBreadcrumb("ipc", "read_ipc_token failed", "debug", { kind });
    return null;
  }
}

// Up to three attempts, 500 ms apart; the first non-empty reply wins.
export async function readTokenWithRetries(shell: Shell): Promise<string | null> {
  for (let attempt = 1; attempt <= TOKEN_ATTEMPTS; attempt++) {
    const token = await readTokenOnce(shell);
    if (token) return token;
    if (attempt < TOKEN_ATTEMPTS) await wait(TOKEN_RETRY_MS);
  }
  return null;
}
