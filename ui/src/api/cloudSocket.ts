// The hud's two cloud sockets (coaching and chat) share one life: a connect deadline, messages
// queued until the socket opens, pings on an interval with a deadline for each answer, and a quiet
// disconnect after which nothing of the old socket reaches the caller any more.

export const CONNECT_TIMEOUT_MS = 8000;
export const PONG_TIMEOUT_MS = 45_000;
export const NO_REASON = "(no reason)";
export const CONNECTION_FAILED = "WebSocket connection failed";

const CONNECTING = 0;
const OPEN = 1;

// What the cloud sockets need of a WebSocket; the page's own is the default, tests inject theirs.
export interface CloudSocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code: number; reason?: string }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string): void;
  close(code?: number, reason?: string): void;
}

export type CloudSocketFactory = (url: string) => CloudSocketLike;

export const browserCloudSocket: CloudSocketFactory = (url) => new WebSocket(url) as unknown as CloudSocketLike;

export interface SocketClose {
  code: number;
  reason: string;
  wasOpened: boolean;
}

export interface KeepaliveHandlers {
  // Sent first on every open, before the queue (the coaching socket's auth message).
  greeting?: () => Record<string, unknown>;
  message(message: Record<string, unknown>): void;
  close(close: SocketClose): void;
  error(message: string): void;
  // A frame that is not a JSON object: dropped, and said so.
  malformed(data: unknown): void;
}

export interface KeepaliveSettings {
  open: CloudSocketFactory;
  pingEveryMs: number;
  ping: () => Record<string, unknown>;
}

// A message, or what makes it at the moment it is written (so a message queued across a
// reconnect carries what is current then).
export type Outgoing = Record<string, unknown> | (() => Record<string, unknown>);

export interface KeepaliveSocket {
  connect(url: string, handlers: KeepaliveHandlers): void;
  send(message: Outgoing): void;
  disconnect(): void;
}

export function createKeepaliveSocket(settings: KeepaliveSettings): KeepaliveSocket {
  let socket: CloudSocketLike | undefined;
  let opened = false;
  let queue: Outgoing[] = [];
  let connectTimer: ReturnType<typeof setTimeout> | undefined;
  let pingTimer: ReturnType<typeof setInterval> | undefined;
  // One deadline per unanswered ping. A pong answers the latest one only: a ping left unanswered
  // until the next went out still closes the socket at its own deadline.
  let pongTimers: ReturnType<typeof setTimeout>[] = [];

  const stopTimers = () => {
    clearTimeout(connectTimer);
    connectTimer = undefined;
    clearInterval(pingTimer);
    pingTimer = undefined;
    for (const t of pongTimers) clearTimeout(t);
    pongTimers = [];
  };

  const write = (s: CloudSocketLike, message: Outgoing) => {
    try {
      s.send(JSON.stringify(typeof message === "function" ? message() : message));
    } catch {
      // A socket that closes while writing reports it through its close event.
    }
  };

  const closeSocket = (s: CloudSocketLike) => {
    try {
      s.close();
    } catch {
      // Already closed.
    }
  };

  // Nothing of a dropped socket reaches the caller any more; one still connecting is closed once
  // it opens, since closing it now would only be reported as a failed connection.
  const drop = (s: CloudSocketLike) => {
    s.onmessage = null;
    s.onerror = null;
    s.onclose = null;
    if (s.readyState === CONNECTING) s.onopen = () => closeSocket(s);
    else {
      s.onopen = null;
      closeSocket(s);
    }
  };

  return {
    connect(url, handlers) {
      opened = false;
      stopTimers();
      if (socket) drop(socket);
      const s = settings.open(url);
      socket = s;
      const current = () => socket === s;
      connectTimer = setTimeout(() => {
        if (current()) closeSocket(s);
      }, CONNECT_TIMEOUT_MS);
      s.onopen = () => {
        if (!current()) return;
        opened = true;
        clearTimeout(connectTimer);
        connectTimer = undefined;
        if (handlers.greeting) write(s, handlers.greeting);
        const waiting = queue;
        queue = [];
        for (const message of waiting) write(s, message);
        pingTimer = setInterval(() => {
          if (!current()) return;
          write(s, settings.ping);
          const deadline = setTimeout(() => {
            if (!current()) return;
            clearInterval(pingTimer);
            pingTimer = undefined;
            closeSocket(s);
          }, PONG_TIMEOUT_MS);
          pongTimers.push(deadline);
        }, settings.pingEveryMs);
      };
      s.onmessage = (event) => {
        if (!current()) return;
        let message: unknown;
        try {
          message = typeof event.data === "string" ? JSON.parse(event.data) : undefined;
        } catch {
          message = undefined;
        }
        if (message === null || typeof message !== "object" || Array.isArray(message)) return handlers.malformed(event.data);
        const m = message as Record<string, unknown>;
        if (m.type === "pong") clearTimeout(pongTimers.pop());
        handlers.message(m);
      };
      s.onclose = (event) => {
        if (!current()) return;
        const wasOpened = opened;
        stopTimers();
        socket = undefined;
        opened = false;
        handlers.close({ code: event.code, reason: event.reason || NO_REASON, wasOpened });
      };
      s.onerror = () => {
        if (current()) handlers.error(CONNECTION_FAILED);
      };
    },
    send(message) {
      if (socket && socket.readyState === OPEN && opened) write(socket, message);
      else queue.push(message);
    },
    disconnect() {
      queue = [];
      stopTimers();
      const s = socket;
      socket = undefined;
      opened = false;
      if (s) drop(s);
    },
  };
}

// The reconnect wait: the current delay with up to a quarter either way, in whole milliseconds.
export function jittered(delay: number, random: () => number): number {
  return Math.round(delay * (0.75 + random() * 0.5));
}

export const RECONNECT_FIRST_MS = 1000;
export const RECONNECT_MAX_MS = 30_000;
export const nextDelay = (delay: number) => Math.min(delay * 2, RECONNECT_MAX_MS);

// A close that says the upgrade itself was refused: the socket never opened and the page was told
// nothing but 1006.
export const upgradeFailed = (close: SocketClose) => !close.wasOpened && close.code === 1006;

// The reconnect state the two controllers share: attempts since the last success, the next
// delay, the run of refused upgrades, and the one scheduled attempt.
export interface Backoff {
  readonly attempt: number;
  readonly streak: number;
  // Back to the first delay with no attempts counted (a success also clears the streak).
  reset(success?: boolean): void;
  // Counts a close into the streak; returns the new streak.
  closed(close: SocketClose): number;
  // Waits the jittered delay, then runs `attempt`; the delay doubles and the attempt counts now.
  schedule(attempt: () => void): void;
  cancel(): void;
}

export function createBackoff(random: () => number): Backoff {
  let attempt = 0;
  let delay = RECONNECT_FIRST_MS;
  let streak = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  return {
    get attempt() {
      return attempt;
    },
    get streak() {
      return streak;
    },
    reset(success = false) {
      attempt = 0;
      delay = RECONNECT_FIRST_MS;
      if (success) streak = 0;
    },
    closed(close) {
      streak = upgradeFailed(close) ? streak + 1 : 0;
      return streak;
    },
    schedule(run) {
      cancel();
      const wait = jittered(delay, random);
      delay = nextDelay(delay);
      attempt += 1;
      timer = setTimeout(() => {
        timer = undefined;
        run();
      }, wait);
    },
    cancel,
  };
}

// The two sockets' common surface over their keepalive socket.
export class KeepaliveClient {
  protected readonly socket: KeepaliveSocket;

  constructor(settings: KeepaliveSettings) {
    this.socket = createKeepaliveSocket(settings);
  }

  send(message: Outgoing): void {
    this.socket.send(message);
  }

  disconnect(): void {
    this.socket.disconnect();
  }
}
