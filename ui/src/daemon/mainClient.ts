// The main window's connection to the daemon: authenticates, asks for the state the window needs,
// reconnects with a back-off that alternates between the two ports, notices a new token (a
// restarted daemon), and gives up waiting for a sign-in state after 20 s so the root gate can
// show the daemon error while the attempts go on behind it.
import type { FrameStore } from "../stores/appStore";
import { addBreadcrumb, captureError } from "../lib/reporting";
import type { DaemonLink } from "./link";
import { createMessageBus, daemonChannel, requestLogTail } from "./bus";
import type { CloudSession } from "../api/cloudSession";
import { mainHandlers, type MainContext } from "./mainHandlers";
import * as P from "./protocol";
import { frameReporter, receive } from "./report";
import { OPEN, sendOn, type SocketLike, type Timer } from "./socket";
import { readTokenWithRetries } from "./token";
import { daemonConnection, type DaemonConnectionOptions } from "./connectionOptions";

export const START_TIMEOUT_MS = 20_000;
export const TOKEN_WATCH_MS = 2000;
export { LOG_TAIL_TIMEOUT_MS } from "./bus";
// Past this delay a failed primary port is given up for the fallback.
const SWITCH_PORT_AFTER_MS = 4000;

// Asked for right after the auth message, in this order.
export const FIRST_REQUESTS = ["auth:me", "deal:fetch", "settings:get", "agent-chats:list"] as const;

export interface DaemonClientOptions extends DaemonConnectionOptions<MainContext> {
  store: FrameStore;
  cloud: CloudSession;
  // False for a page outside the program: it is then signed out and never connects.
  inShell: boolean;
  context: Omit<MainContext, "store" | "cloud">;
}

export interface DaemonClient extends DaemonLink {
  retryConnection(): void;
  requestLogTail(): Promise<string>;
}

export function createDaemonClient(options: DaemonClientOptions): DaemonClient {
  const { store, shell, cloud } = options;
  const { open, handlers, primary, fallback } = daemonConnection(options, mainHandlers);
  const reportFrame = frameReporter("[daemon] Failed to parse message");

  let socket: SocketLike | undefined;
  let connecting = false;
  let cachedToken: string | null = null;
  let lastToken: string | null = null;
  let closing = false;
  let started = false;
  let reconnectTimer: Timer | undefined;
  let delay = P.RECONNECT_DELAY_INITIAL;
  let startTimer: Timer | undefined;
  let watchTimer: ReturnType<typeof setInterval> | undefined;
  let watchBusy = false;
  let timedOut = false;
  let unrefresh: (() => void) | undefined;
  const listeners = new Set<() => void>();
  const bus = createMessageBus();

  const setTimedOut = (value: boolean) => {
    if (timedOut === value) return;
    timedOut = value;
    for (const l of [...listeners]) l();
  };

  const context: MainContext = { ...options.context, store, cloud };

  const closeQuietly = (s: SocketLike) => {
    try {
      s.close();
    } catch (error) {
      addBreadcrumb("daemon", "closing the socket failed", "debug", { error: String(error) });
    }
  };

  const cancelReconnect = () => {
    clearTimeout(reconnectTimer);
    reconnectTimer = undefined;
  };

  const scheduleReconnect = (closedPort: number, choosePort: boolean) => {
    cancelReconnect();
    reconnectTimer = setTimeout(() => {
      reconnectTimer = undefined;
      delay = Math.min(delay * 2, P.RECONNECT_DELAY_MAX);
      let port = closedPort;
      if (choosePort) {
        if (closedPort === primary && delay > SWITCH_PORT_AFTER_MS) port = fallback;
        else if (closedPort === fallback) port = primary;
      }
      void connect(port);
    }, delay);
  };

  const armStartTimer = () => {
    clearTimeout(startTimer);
    startTimer = setTimeout(() => {
      startTimer = undefined;
      if (store.getSnapshot().authResolved) return;
      captureError(new Error("Daemon did not connect within timeout"), { source: "daemon" }, { message: "Daemon did not connect within timeout" });
      setTimedOut(true);
    }, START_TIMEOUT_MS);
  };

  async function connect(port: number): Promise<void> {
    if (connecting || socket?.readyState === OPEN) return;
    connecting = true;
    if (socket) {
      const previous = socket;
      socket = undefined;
      closeQuietly(previous);
    }
    const token = cachedToken ?? (await readTokenWithRetries(shell));
    if (closing || !token) {
      connecting = false;
      if (!token && !closing) {
        store.setConnected(false);
        store.setLoggedIn(false);
      }
      return;
    }
    cachedToken = token;

    // The watch compares with the token of the last attempt, so a daemon that is merely down
    // keeps its back-off and only a new token cuts it short.
    lastToken = token;
    let s: SocketLike;
    try {
      s = open(P.daemonUrl(port));
    } catch (error) {
      captureError(error, { source: "daemon-socket" }, { message: "[desktop] websocket bootstrap failed" });
      connecting = false;
      store.setConnected(false);
      if (!store.getSnapshot().authResolved) store.setLoggedIn(false);
      if (store.getSnapshot().loggedIn) scheduleReconnect(port, false);
      return;
    }
    socket = s;
    // Events of a socket that is no longer the current one (handed over to the fallback port, or
    // replaced by a newer connect) change nothing.
    const current = () => socket === s && !closing;
    const handOver = () => {
      socket = undefined;
      connecting = false;
      store.setConnected(false);
      closeQuietly(s);
      void connect(fallback);
    };

    s.onopen = () => {
      if (!current()) return;
      connecting = false;
      sendOn(s, P.authMessage(token));
      store.setConnected(true);
      for (const type of FIRST_REQUESTS) sendOn(s, { type });
    };
    s.onmessage = (event) => {
      if (!current()) return;
      const message = receive(event.data, reportFrame, handlers, context);
      if (message) bus.emit(message);
    };
    s.onerror = () => {
      if (!current()) return;
      connecting = false;
      if (port === primary && delay <= P.RECONNECT_DELAY_INITIAL) handOver();
    };
    s.onclose = (event) => {
      if (!current()) return;
      connecting = false;
      socket = undefined;
      store.setConnected(false);
      if (event.code === P.UNAUTHORIZED && port === primary) {
        cachedToken = null;
        void connect(fallback);
        return;
      }
      scheduleReconnect(port, true);
    };
  }

  const watchToken = async () => {
    if (watchBusy || closing || connecting || socket?.readyState === OPEN || !reconnectTimer) return;
    watchBusy = true;
    try {
      const token = await readTokenWithRetries(shell);
      if (!token || token === lastToken || closing || connecting || socket?.readyState === OPEN) return;
      cachedToken = null;
      delay = P.RECONNECT_DELAY_INITIAL;
      cancelReconnect();
      void connect(primary);
    } finally {
      watchBusy = false;
    }
  };

  const channel = daemonChannel((message) => {
    // Signing out drops the cloud session whether or not the daemon hears it.
    if (message.type === "auth:logout") cloud.loggingOut();
    return sendOn(socket, message);
  }, bus.on);

  return {
    ...channel,
    start() {
      if (started) return;
      started = true;
      if (!options.inShell) {
        store.setConnected(false);
        store.setLoggedIn(false);
        return;
      }
      closing = false;
      armStartTimer();
      void connect(primary);
      watchTimer = setInterval(() => void watchToken(), TOKEN_WATCH_MS);
      unrefresh = cloud.onRefreshNeeded(() => void sendOn(socket, { type: "auth:refreshed" }));
    },
    stop() {
      started = false;
      closing = true;
      clearTimeout(startTimer);
      cancelReconnect();
      clearInterval(watchTimer);
      unrefresh?.();
      if (socket) closeQuietly(socket);
      socket = undefined;
    },
    retry() {
      this.retryConnection();
    },
    retryConnection() {
      setTimedOut(false);
      delay = P.RECONNECT_DELAY_INITIAL;
      cancelReconnect();
      armStartTimer();
      void connect(primary);
    },
    requestLogTail: () => requestLogTail(channel),
    timedOut: () => timedOut,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
