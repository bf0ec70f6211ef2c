// The browser harness scripts what the daemon would do, set on the page before it loads: the
// store's first state, and a daemon link whose sends are recorded and whose messages the test
// delivers. The cloud side is real (the stand-in). Nothing in the program sets it.

import type { AppState } from "../stores/appState";
import type { FrameStore } from "../stores/appStore";
import { scriptedLink, type ScriptedDaemon } from "../test/scriptedLink";
import { platformClient } from "../api/clients";
import { pageQueryClient } from "../api/pageQuery";
import { apiTokens } from "../api/token";

export interface HarnessSeed {
  app?: Partial<AppState>;
  // A scripted daemon link in place of the socket.
  daemon?: boolean;
}

export type HarnessDaemon = ScriptedDaemon;

declare global {
  interface Window {
    __CORVANE_HARNESS__?: HarnessSeed;
    __harnessDaemon?: HarnessDaemon;
    // A request through the page's own configured client, to an address a test chooses.
    __harnessApi?: { get(url: string): Promise<number | null> };
  }
}

// Resolves once the seed is in place.
export function applyHarnessSeed(store: FrameStore): Promise<void> {
  const seed = window.__CORVANE_HARNESS__;
  if (!seed) return Promise.resolve();
  window.__harnessApi = { get: async (url) => (await platformClient.get({ url })).response?.status ?? null };
  if (seed.app) store.setState(seed.app);
  if (seed.app?.authToken) apiTokens.setApiToken(seed.app.authToken);
  if (!seed.daemon) return Promise.resolve();
  const { link, daemon } = scriptedLink(store, pageQueryClient);
  window.__harnessDaemon = daemon;
  return import("./DesktopApp").then((m) => m.setMainDaemonLink(link));
}
