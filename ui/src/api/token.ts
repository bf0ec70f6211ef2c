// The cloud token the daemon hands to this page, and the request for a fresh one after a 401.
// Requests are spaced and debounced here so that a burst of 401s, or a daemon that hands back the
// same rejected token, asks the daemon once rather than in a loop.

import { onPageReset } from "../lib/pageReset";
export const REFRESH_SPACING_MS = 5000;

export interface ApiTokenHolder {
  getApiToken(): string | null;
  setApiToken(token: string | null): void;
  requestApiTokenRefresh(options?: { notify?: boolean }): void;
  setApiTokenRefreshHandler(handler: (() => void) | null): void;
  subscribeApiToken(listener: () => void): () => void;
  refreshing(): boolean;
}

export function createApiTokenHolder(now: () => number = Date.now): ApiTokenHolder {
  let token: string | null = null;
  let refreshing = false;
  let lastRefreshAt = 0;
  let onRefreshNeeded: (() => void) | null = null;
  const subscribers = new Set<() => void>();
  const notifyAll = () => {
    for (const s of [...subscribers]) s();
  };

  return {
    getApiToken: () => token,
    setApiToken(next) {
      token = next;
      refreshing = false;
      notifyAll();
    },
    requestApiTokenRefresh({ notify = true } = {}) {
      if (!notify) {
        token = null;
        refreshing = false;
        lastRefreshAt = 0;
        notifyAll();
        return;
      }
      if (refreshing || (lastRefreshAt !== 0 && now() - lastRefreshAt < REFRESH_SPACING_MS)) return;
      refreshing = true;
      lastRefreshAt = now();
      onRefreshNeeded?.();
    },
    setApiTokenRefreshHandler(handler) {
      onRefreshNeeded = handler;
    },
    subscribeApiToken(listener) {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    refreshing: () => refreshing,
  };
}

// One holder per page.
export const apiTokens = createApiTokenHolder();
onPageReset(() => {
  apiTokens.setApiTokenRefreshHandler(null);
  apiTokens.requestApiTokenRefresh({ notify: false });
});
