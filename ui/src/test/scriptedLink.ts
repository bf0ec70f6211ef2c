// A daemon link without a socket: what is sent is recorded, and what the test delivers goes
// through the main window's own handler table and cloud session, so both take the same side
// effects as on the socket.

import type { QueryClient } from "@tanstack/react-query";
import type { AppStore } from "../stores/appStore";
import type { DaemonLink } from "../daemon/link";
import { mainHandlers, type MainContext } from "../daemon/mainHandlers";
import { dispatch, type Message } from "../daemon/protocol";
import { cloudFor, mainWindowEffects } from "../daemon/wiring";

export interface ScriptedDaemon {
  sent: Record<string, unknown>[];
  receive(message: Message): void;
}

export function scriptedLink(store: AppStore, queries: QueryClient, effects: Partial<MainContext> = {}): { link: DaemonLink; daemon: ScriptedDaemon } {
  const cloud = cloudFor(queries);
  const context: MainContext = { ...mainWindowEffects(), store, cloud, logTail: () => undefined, ...effects };
  const sent: Record<string, unknown>[] = [];
  const send = (message: Record<string, unknown>) => {
    if (message.type === "auth:logout") cloud.loggingOut();
    if (!store.getSnapshot().connected) return false;
    sent.push(message);
    return true;
  };
  let detach: (() => void) | undefined;
  const link: DaemonLink = {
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
  return { link, daemon: { sent, receive: (message) => dispatch(mainHandlers, message, context) } };
}
