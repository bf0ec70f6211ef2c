// The hud window's connection: it hands a failed primary port to the fallback after 200 ms and
// otherwise backs off, and it sends the token it reads once per connection.
import { createMessageBus, daemonChannel, type DaemonChannel } from "./bus";
import { captureError } from "../lib/reporting";
import { hudHandlers, type HudContext } from "./hudHandlers";
import * as P from "./protocol";
import { frameReporter, receive } from "./report";
import { OPEN, sendOn, type SocketLike, type Timer } from "./socket";
import { readTokenOnce } from "./token";
import { daemonConnection, type DaemonConnectionOptions } from "./connectionOptions";

export const HUD_HAND_OVER_MS = 200;

export interface HudDaemonClientOptions extends DaemonConnectionOptions<HudContext> {
  context: HudContext;
  // After each opening and its sign-in message: what waited for the socket may go now.
  onOpen?: () => void;
}

export interface WindowDaemonClient extends DaemonChannel {
  start(): void;
  stop(): void;
  connected(): boolean;
}

export function createHudDaemonClient(options: HudDaemonClientOptions): WindowDaemonClient {
  const { open, handlers, primary, fallback } = daemonConnection(options, hudHandlers);
  const reportFrame = frameReporter("[websocket] malformed message ignored");
  const bus = createMessageBus();
  let socket: SocketLike | undefined;
  let port = primary;
  let delay = P.RECONNECT_DELAY_INITIAL;
  let timer: Timer | undefined;
  let closing = false;
  let connected = false;

  // After a failed connection on `at`: the primary hands over to the fallback quickly, the
  // fallback waits out the delay before the primary is tried again.
  const reconnectAfter = (at: number) => {
    const d = delay;
    delay = Math.min(delay * 2, P.RECONNECT_DELAY_MAX);
    const primaryFailed = at === primary;
    port = primaryFailed ? fallback : primary;
    clearTimeout(timer);
    timer = setTimeout(connect, primaryFailed ? HUD_HAND_OVER_MS : d);
  };

  function connect() {
    const at = port;
    let s: SocketLike;
    try {
      s = open(P.daemonUrl(at));
    } catch (error) {
      captureError(error, { source: "daemon-socket" }, { message: "[websocket] connection could not be opened" });
      return reconnectAfter(at);
    }
    socket = s;
    const current = () => socket === s && !closing;
    s.onopen = async () => {
      if (!current()) return;
      delay = P.RECONNECT_DELAY_INITIAL;
      connected = true;
      // Without a token the daemon closes with 4401, and the close rules take over.
      const token = await readTokenOnce(options.shell);
      if (token && current() && s.readyState === OPEN) sendOn(s, P.authMessage(token));
      if (current()) options.onOpen?.();
    };
    s.onmessage = (event) => {
      if (!current()) return;
      const message = receive(event.data, reportFrame, handlers, options.context);
      if (message) bus.emit(message);
    };
    s.onerror = () => {
      if (!current()) return;
      connected = false;
      s.close();
    };
    s.onclose = () => {
      if (socket !== s) return;
      connected = false;
      socket = undefined;
      if (!closing) reconnectAfter(at);
    };
  }

  return {
    start() {
      closing = false;
      if (!socket && !timer) connect();
    },
    stop() {
      closing = true;
      clearTimeout(timer);
      timer = undefined;
      socket?.close();
      socket = undefined;
      connected = false;
    },
    ...daemonChannel((message) => sendOn(socket, message), bus.on),
    connected: () => connected,
  };
}
