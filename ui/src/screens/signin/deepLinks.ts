// Sign-in callbacks that arrive as deep links, handed to the daemon. The callback carries a
// one-time grant, so only our own scheme and the callback's exact host pass, a link is never sent
// twice (the shell delivers it through two events), and one the daemon could not take yet is kept
// until it can.
import type { Send } from "../../daemon/messages";

export const SIGN_IN_CALLBACK_PREFIX = "corvane://oauth";
export const SIGN_IN_CALLBACK_HOST = "oauth";
export const MAX_DEEP_LINK_LENGTH = 4096;
const REMEMBERED = 32;

export function isSignInCallback(raw: unknown): raw is string {
  if (typeof raw !== "string" || raw.length > MAX_DEEP_LINK_LENGTH) return false;
  if (!raw.startsWith("corvane://")) return false;
  const rest = raw.slice("corvane://".length);
  const end = rest.search(/[/?#]/);
  const host = end === -1 ? rest : rest.slice(0, end);
  return host === SIGN_IN_CALLBACK_HOST;
}

// The shell's own deep-link event carries a list; its first link of our scheme counts.
export function firstOwnLink(payload: unknown): string | null {
  const list = Array.isArray(payload) ? payload : [payload];
  const found = list.find((u): u is string => typeof u === "string" && u.startsWith("corvane://"));
  return found ?? null;
}

export interface DeepLinkForwarder {
  receive(url: unknown): void;
  // The daemon link came up: a kept link goes out now.
  flush(): void;
}

export function createDeepLinkForwarder(send: Send): DeepLinkForwarder {
  const sent: string[] = [];
  let pending: string | null = null;
  const trySend = (url: string) => {
    if (sent.includes(url)) return;
    if (send({ type: "auth:oauth-callback", url })) {
      sent.push(url);
      if (sent.length > REMEMBERED) sent.shift();
      if (pending === url) pending = null;
    } else {
      pending = url;
    }
  };
  return {
    receive(url) {
      if (isSignInCallback(url)) trySend(url);
    },
    flush() {
      if (pending) trySend(pending);
    },
  };
}
