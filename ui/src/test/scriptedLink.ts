// A daemon link without a socket: what is sent is recorded, and what the test delivers goes
// through the main window's own handler table and cloud session, so both take the same side
// effects as on the socket.

import type { QueryClient } from "@tanstack/react-query";
import type { FrameStore } from "../stores/appStore";
import type { DaemonLink } from "../daemon/link";
import { mainHandlers, type MainContext } from "../daemon/mainHandlers";
import { dispatch, type Message } from "../daemon/protocol";
import { createMessageBus, daemonChannel } from "../daemon/bus";
import type { Outgoing } from "../daemon/messages";
import { cloudFor, mainWindowEffects } from "../daemon/wiring";

export interface ScriptedDaemon {
  sent: Outgoing[];
  receive(message: Message): void;
}

export function scriptedLink(store: FrameStore, queries: QueryClient, effects: Partial<MainContext> = {}): { link: DaemonLink; daemon: ScriptedDaemon } {
  const cloud = cloudFor(queries);
  const context: MainContext = { ...mainWindowEffects(), store, cloud, ...effects };
  const bus = createMessageBus();
  const sent: Outgoing[] = [];
  const send = (message: Outgoing) => {
    if (message.type === "auth:logout") cloud.loggingOut();
    if (!store.getSnapshot().connected) return false;
    sent.push(message);
    return true;
  };
  let detach: (() => void) | undefined;
  const link: DaemonLink = {
    ...daemonChannel(send, bus.on),
    start: () => void (detach ??= cloud.onRefreshNeeded(() => void send({ type: "auth:refreshed" }))),
    stop() {
      detach?.();
      detach = undefined;
    },
    retry: () => undefined,
    timedOut: () => false,
    subscribe: () => () => undefined,
  };
  const receive = (message: Message) => {
    dispatch(mainHandlers, message, context);
    bus.emit(message);
  };
  return { link, daemon: { sent, receive } };
}
