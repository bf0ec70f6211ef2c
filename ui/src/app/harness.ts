// The browser harness scripts the states the daemon and cloud clients would produce, set on the
// page before it loads. Nothing in the program sets it.

import type { AppState } from "../stores/appState";
import type { Me, Organization } from "../api/account";
import { setAccountSource } from "../api/account";
import type { AppStore } from "../stores/appStore";

export interface HarnessSeed {
  app?: Partial<AppState>;
  account?: { me: Me; organizations: Organization[] } | { error: string };
}

declare global {
  interface Window {
    __CORVANE_HARNESS__?: HarnessSeed;
  }
}

export function applyHarnessSeed(store: AppStore): void {
  const seed = typeof window === "undefined" ? undefined : window.__CORVANE_HARNESS__;
  if (!seed) return;
  if (seed.app) store.setState(seed.app);
  const account = seed.account;
  if (account && "me" in account) {
    setAccountSource({ me: async () => account.me, organizations: async () => account.organizations });
  }
}
