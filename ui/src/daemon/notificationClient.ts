// The notification window's connection: every message it sends carries a correlation id, the
// replies that name one are matched up (for diagnostics), and the back-off has some jitter so
// the windows do not knock on a returning daemon all at once.
import { createMessageBus, daemonChannel } from "./bus";
import type { Outgoing } from "./messages";
import { captureError } from "../lib/reporting";
import type { WindowDaemonClient } from "./hudClient";
import { notificationHandlers, type NotificationContext } from "./notificationHandlers";
import * as P from "./protocol";
import { frameReporter, receive } from "./report";
import { OPEN, sendOn, type SocketLike, type Timer } from "./socket";
import { readTokenWithRetries } from "./token";
import { daemonConnection, type DaemonConnectionOptions } from "./connectionOptions";

export const CONNECT_TIMEOUT_MS = 8000;
export const HAND_OVER_MS = 1000;
// Past this delay a failed primary port is given up for the fallback.
const SWITCH_PORT_AFTER_MS = 4000;
// A reply that never comes must not keep its entry: the table forgets after a minute, and never
// holds more than this many.
export const CORRELATION_TTL_MS = 60_000;
export const CORRELATION_MAX = 256;

export function correlationId(random: (bytes: Uint8Array) => Uint8Array = (b) => crypto.getRandomValues(b)): string {
  const bytes = random(new Uint8Array(6));
  return "corr_" + Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

export interface NotificationDaemonClientOptions extends DaemonConnectionOptions<NotificationContext> {
  context: NotificationContext;
  // The jitter factor's source, a number in [0, 1).
  random?: () => number;
  now?: () => number;
}

export interface NotificationDaemonClient extends WindowDaemonClient {
  pending(): number;
  counts(): { sent: number; received: number };
}

export function createNotificationDaemonClient(options: NotificationDaemonClientOptions): NotificationDaemonClient {
  const { open, handlers, primary, fallback } = daemonConnection(options, notificationHandlers);
  const random = options.random ?? Math.random;
  const now = options.now ?? Date.now;
  const reportFrame = frameReporter("[daemon] malformed websocket message ignored");

  const bus = createMessageBus();
  let socket: SocketLike | undefined;
  let delay = P.RECONNECT_DELAY_INITIAL;
  let connectTimer: Timer | undefined;
  let reconnectTimer: Timer | undefined;
  let connecting = false;
  let cachedToken: string | null = null;
  let connected = false;
  let closing = false;
  let sent = 0;
  let received = 0;
  const inFlight = new Map<string, { at: number; type: string }>();

  const forgetStale = () => {
    const oldest = now() - CORRELATION_TTL_MS;
    for (const [id, entry] of inFlight) if (entry.at < oldest) inFlight.delete(id);
    // Map keeps insertion order: the first entries are the oldest.
    for (const id of inFlight.keys()) {
      if (inFlight.size <= CORRELATION_MAX) break;
      inFlight.delete(id);
    }
  };

  const reconnect = (to: number, after: number) => {
    clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(() => {
      reconnectTimer = undefined;
      connect(to);
    }, after);
  };

  function connect(to: number) {
    if (connecting || socket?.readyState === OPEN) return;
    connecting = true;
    if (socket) {
      const previous = socket;
      socket = undefined;
      previous.close();
    }
    let s: SocketLike;
    try {
      s = open(P.daemonUrl(to));
    } catch (error) {
      connecting = false;
      captureError(error, { source: "daemon-socket" }, { message: "[daemon] websocket could not be opened" });
      return closed(to, 0);
    }
    socket = s;
    let handedOver = false;
    const current = () => socket === s && !closing;
    connectTimer = setTimeout(() => {
      if (s.readyState !== OPEN) s.close();
    }, CONNECT_TIMEOUT_MS);

    s.onopen = async () => {
      if (!current()) return;
      clearTimeout(connectTimer);
      connecting = false;
      delay = P.RECONNECT_DELAY_INITIAL;
      // A token read that fails now falls back on the last good one, unless the daemon refused it.
      const token = (await readTokenWithRetries(options.shell)) ?? cachedToken;
      if (token) cachedToken = token;
      if (token && current() && s.readyState === OPEN) sendOn(s, P.authMessage(token));
      if (current()) connected = true;
    };
    s.onmessage = (event) => {
      if (!current()) return;
      const message = receive(event.data, reportFrame, handlers, options.context);
      if (!message) return;
      bus.emit(message);
      received++;
      // The round trip is diagnostic only: the entry just goes.
      if (typeof message.correlationId === "string") inFlight.delete(message.correlationId);
    };
    s.onerror = () => {
      if (!current()) return;
      clearTimeout(connectTimer);
      connecting = false;
      if (to === primary && delay <= P.RECONNECT_DELAY_INITIAL) {
        // One timer for the hand-over: the close that follows leaves it alone.
        handedOver = true;
        s.close();
        reconnect(fallback, HAND_OVER_MS);
      }
    };
    s.onclose = (event) => {
      if (socket !== s) return;
      clearTimeout(connectTimer);
      connecting = false;
      socket = undefined;
      connected = false;
      if (closing) return;
      closed(to, event.code, handedOver);
    };
  }

  function closed(to: number, code: number, handedOver = false) {
    if (code === P.UNAUTHORIZED) cachedToken = null;
    if (handedOver) return;
    const wait = Math.round(delay * (0.75 + random() * 0.5));
    delay = Math.min(delay * 2, P.RECONNECT_DELAY_MAX);
    let next = to;
    if (to === primary && delay > SWITCH_PORT_AFTER_MS) next = fallback;
    else if (to === fallback) next = primary;
    reconnect(next, wait);
  }

  // Every message carries a correlation id: the caller's, or a new one.
  const send = (message: Outgoing): boolean => {
    const given = (message as { correlationId?: unknown }).correlationId;
    const id = typeof given === "string" ? given : correlationId();
    const withId = { ...message, correlationId: id } as Outgoing;
    if (!sendOn(socket, withId)) return false;
    sent++;
    inFlight.set(id, { at: now(), type: String(message.type) });
    forgetStale();
    return true;
  };

  return {
    start() {
      closing = false;
      void readTokenWithRetries(options.shell).then((token) => {
        cachedToken = token;
        if (!closing) connect(primary);
      });
    },
    stop() {
      closing = true;
      clearTimeout(connectTimer);
      clearTimeout(reconnectTimer);
      socket?.close();
      socket = undefined;
      connected = false;
    },
    ...daemonChannel(send, bus.on),
    send,

    connected: () => connected,
    pending: () => {
      forgetStale();
      return inFlight.size;
    },
    counts: () => ({ sent, received }),
  };
}
