// The three window clients as the pages use them, bound to the page's shell, store and query cache.
import type { QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { i18n } from "../i18n";
import { nativeLabel, shell } from "../shell";
import { on, send as sendEvent } from "../shell/events";
import { frameStore } from "../stores/frameStore";
import { onPageReset } from "../lib/pageReset";
import { apiCloudSession, type CloudSession } from "../api/cloudSession";
import { createHudDaemonClient, type WindowDaemonClient } from "./hudClient";
import { openDaemonLink } from "./links";
import { createDaemonClient, type DaemonClient } from "./mainClient";
import type { MainContext } from "./mainHandlers";
import { createNotificationDaemonClient, type NotificationDaemonClient } from "./notificationClient";
import { RELAYED_EVENTS, type NotificationContext } from "./notificationHandlers";
import type { Message } from "./protocol";

let cloudSession: CloudSession | undefined;
// The page's cloud session: its token holder and query cache (tests put their own in).
export function setCloudSession(session: CloudSession): void {
  cloudSession = session;
}
export const cloudFor = (queries: QueryClient): CloudSession => (cloudSession ??= apiCloudSession(queries));
onPageReset(() => (cloudSession = undefined));

// What the main window's handlers reach outside the store and the cloud session: the shell's
// opener, the notification window and the toaster.
export function mainWindowEffects(): Omit<MainContext, "store" | "cloud"> {
  return {
    open: (url, kind, type) => void openDaemonLink(url, kind, type, (u) => shell().facilities.openUrl(u)),
    relay: (event, payload) => void sendEvent(shell(), event, payload),
    toast: (kind, key) => void toast[kind](i18n.t(key)),
  };
}

export function createMainDaemonClient(queries: QueryClient): DaemonClient {
  return createDaemonClient({
    store: frameStore,
    shell: shell(),
    cloud: cloudFor(queries),
    inShell: nativeLabel() !== "",
    context: mainWindowEffects(),
  });
}

export function createHudWindowClient(queries: QueryClient, onOpen?: () => void): WindowDaemonClient {
  return createHudDaemonClient({ shell: shell(), context: { store: frameStore, cloud: cloudFor(queries) }, onOpen });
}

// The notification window's own socket, the main window's relays of the same messages, and the
// main window's word on whether a recording runs.
export const RECORDING_EVENT = "hud:instant-meeting-recording" as const;

export function startNotificationWindow(
  context: NotificationContext,
  onRecording: (recording: boolean) => void,
): { client: NotificationDaemonClient; stop(): void } {
  const client = createNotificationDaemonClient({ shell: shell(), context });
  client.start();
  const offs = [
    ...RELAYED_EVENTS.map(([event, kind]) =>
      on(shell(), event, (payload) => {
        if (payload && typeof payload === "object") context.show(kind, payload as Message);
      }),
    ),
    on(shell(), RECORDING_EVENT, (payload) => onRecording(payload?.recording === true)),
  ];
  return {
    client,
    stop() {
      client.stop();
      for (const off of offs) off();
    },
  };
}
