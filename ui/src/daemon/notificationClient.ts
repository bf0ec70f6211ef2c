// The notification window's connection: every message it sends carries a correlation id, the
// replies that name one are matched up (for diagnostics), and the back-off has some jitter so
// the windows do not knock on a returning daemon all at once.
import type { Shell } from "../shell";
import { captureError } from "../lib/reporting";
import type { WindowDaemonClient } from "./hudClient";
import { notificationHandlers, type NotificationContext } from "./notificationHandlers";
import {
  authMessage,
  daemonUrl,
  dispatch,
  FALLBACK_PORT,
  PRIMARY_PORT,
  readFrame,
  RECONNECT_DELAY_INITIAL,
  RECONNECT_DELAY_MAX,
  UNAUTHORIZED,
  type HandlerTable,
} from "./protocol";
import { frameReporter } from "./report";
import { browserSocket, OPEN, sendOn, type SocketFactory, type SocketLike, type Timer } from "./socket";
import { readTokenWithRetries } from "./token";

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

export interface NotificationDaemonClientOptions {
  shell: Shell;
  context: NotificationContext;
  socket?: SocketFactory;
  handlers?: HandlerTable<NotificationContext>;
  ports?: { primary: number; fallback: number };
  // The jitter factor's source, a number in [0, 1).
  random?: () => number;
  now?: () => number;
}

export interface NotificationDaemonClient extends WindowDaemonClient {
  pending(): number;
  counts(): { sent: number; received: number };
}

export function createNotificationDaemonClient(options: NotificationDaemonClientOptions): NotificationDaemonClient {
  const open = options.socket ?? browserSocket;
  const handlers = options.handlers ?? notificationHandlers;
  const primary = options.ports?.primary ?? PRIMARY_PORT;
  const fallback = options.ports?.fallback ?? FALLBACK_PORT;
  const random = options.random ?? Math.random;
  const now = options.now ?? Date.now;
  const reportFrame = frameReporter("[daemon] malformed websocket message ignored");

  let socket: SocketLike | undefined;
  let delay = RECONNECT_DELAY_INITIAL;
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
      s = open(daemonUrl(to));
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
      delay = RECONNECT_DELAY_INITIAL;
      // A token read that fails now falls back on the last good one, unless the daemon refused it.
      const token = (await readTokenWithRetries(options.shell)) ?? cachedToken;
      if (token) cachedToken = token;
      if (token && current() && s.readyState === OPEN) sendOn(s, authMessage(token));
      if (current()) connected = true;
    };
    s.onmessage = (event) => {
      if (!current()) return;
      const read = readFrame(event.data);
      if ("problem" in read) return reportFrame(read.problem);
      received++;
      const id = read.message.correlationId;
      if (typeof id === "string") inFlight.delete(id);
      try {
        dispatch(handlers, read.message, options.context);
      } catch (error) {
        captureError(error, { source: "daemon-handler", type: read.message.type });
      }
    };
    s.onerror = () => {
      if (!current()) return;
      clearTimeout(connectTimer);
      connecting = false;
      if (to === primary && delay <= RECONNECT_DELAY_INITIAL) {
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
    if (code === UNAUTHORIZED) cachedToken = null;
    if (handedOver) return;
    const wait = Math.round(delay * (0.75 + random() * 0.5));
    delay = Math.min(delay * 2, RECONNECT_DELAY_MAX);
    let next = to;
    if (to === primary && delay > SWITCH_PORT_AFTER_MS) next = fallback;
    else if (to === fallback) next = primary;
    reconnect(next, wait);
  }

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
    send(message) {
      const id = typeof message.correlationId === "string" ? message.correlationId : correlationId();
      const withId = { ...message, correlationId: id };
      if (!sendOn(socket, withId)) return false;
      sent++;
      inFlight.set(id, { at: now(), type: String(message.type) });
      forgetStale();
      return true;
    },
    connected: () => connected,
    pending: () => {
      forgetStale();
      return inFlight.size;
    },
    counts: () => ({ sent, received }),
  };
}
