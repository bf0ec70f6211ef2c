// The browser harness scripts what the daemon would do, set on the page before it loads: the
// store's first state, and a daemon link whose sends are recorded and whose messages the test
// delivers. The cloud side is real (the stand-in). Nothing in the program sets it.

import type { AppState } from "../stores/appState";
import type { AppStore } from "../stores/appStore";
import type { DaemonLink } from "../daemon/link";
import { mainHandlers, type MainContext } from "../daemon/mainHandlers";
import { dispatch, type Message } from "../daemon/protocol";
import { cloudFor, mainWindowEffects } from "../daemon/wiring";
import { platformClient } from "../api/clients";
import { pageQueryClient } from "../api/pageQuery";
import { apiTokens } from "../api/token";

export interface HarnessSeed {
  app?: Partial<AppState>;
  // A scripted daemon link in place of the socket.
  daemon?: boolean;
}

export interface HarnessDaemon {
  sent: Record<string, unknown>[];
  receive(message: Message): void;
}

declare global {
  interface Window {
    __CORVANE_HARNESS__?: HarnessSeed;
    __harnessDaemon?: HarnessDaemon;
    // A request through the page's own configured client, to an address a test chooses.
    __harnessApi?: { get(url: string): Promise<number | null> };
  }
}

// The socket alone is scripted: what arrives goes through the daemon client's own handler table
// and cloud session, and what is sent takes the same side effects as on the socket.
function scriptedLink(store: AppStore): DaemonLink {
  const cloud = cloudFor(pageQueryClient);
  const context: MainContext = { ...mainWindowEffects(), store, cloud, logTail: () => undefined };
  const sent: Record<string, unknown>[] = [];
  const send = (message: Record<string, unknown>) => {
    if (message.type === "auth:logout") cloud.loggingOut();
    if (!store.getSnapshot().connected) return false;
    sent.push(message);
    return true;
  };
  window.__harnessDaemon = { sent, receive: (message) => dispatch(mainHandlers, message, context) };
  let detach: (() => void) | undefined;
  return {
    start: () => void (detach ??= cloud.onRefreshNeeded(() => void send({ type: "auth:refreshed" }))),
    stop() {
      detach?.();
      detach = undefined;
    },
    retry: () => undefined,
    send,
    timedOut: () => false,
    subscribe: () => () => undefined,
  };
}

// Resolves once the seed is in place; undefined when there is none.
export function applyHarnessSeed(store: AppStore): Promise<void> | undefined {
  const seed = typeof window === "undefined" ? undefined : window.__CORVANE_HARNESS__;
  if (!seed) return undefined;
  window.__harnessApi = { get: async (url) => (await platformClient.get({ url })).response?.status ?? null };
  if (seed.app) store.setState(seed.app);
  if (seed.app?.authToken) apiTokens.setApiToken(seed.app.authToken);
  if (!seed.daemon) return Promise.resolve();
  const link = scriptedLink(store);
  return import("./DesktopApp").then((m) => m.setMainDaemonLink(link));
}
