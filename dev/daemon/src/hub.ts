// The stand-in's connections across its listening ports: authentication, the greeting, the
// handler table, and the per-connection record of every frame in and out (tokens redacted).
import * as http from "node:http";
import type * as net from "node:net";
import { WebSocketServer, type RawData, type WebSocket } from "ws";

import { handlers, type Connection, type Context } from "./messages.js";
import { redact, type Recorder } from "./record.js";
import type { Settings } from "./settings.js";
import type { DaemonState } from "./state.js";

export const UNAUTHORIZED = 4401;
// A peer cannot make us hold more than this of its frames.
const MAX_PAYLOAD = 4 << 20;
const MAX_FRAMES_KEPT = 2000;

export interface Frame {
  dir: "in" | "out";
  message: unknown;
}

export interface ConnectionRecord {
  id: number;
  port: number;
  authed: boolean;
  frames: Frame[];
  closed?: number;
}

export type Malformed = "unparsable" | "binary" | "oversized" | "not-a-message";

function parse(data: RawData): Record<string, unknown> | undefined {
  try {
    const value: unknown = JSON.parse(data.toString());
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;
  } catch {
    return undefined;
  }
}

export class Hub {
  private next = 1;
  private readonly live = new Map<number, Connection>();
  readonly records: ConnectionRecord[] = [];
  private readonly listeners = new Map<number, { server: http.Server; wss: WebSocketServer }>();

  constructor(
    public token: string,
    private readonly settings: Settings,
    private readonly state: DaemonState,
    private readonly recorder: Recorder,
    private readonly ctxBase: Omit<Context, "broadcast" | "state">,
  ) {}

  private get ctx(): Context {
    return { ...this.ctxBase, state: this.state, broadcast: (m) => this.broadcast(m) };
  }

  ports(): number[] {
    return [...this.listeners.keys()];
  }

  // A WebSocket endpoint on `port`; plain HTTP requests get 426.
  async listen(port: number): Promise<number> {
    const server = http.createServer((_req, res) => res.writeHead(426).end());
    const wss = new WebSocketServer({ server, maxPayload: MAX_PAYLOAD });
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(port, "127.0.0.1", () => {
        server.off("error", reject);
        resolve();
      });
    });
    const address = server.address() as net.AddressInfo;
    wss.on("connection", (socket) => this.accept(socket, address.port));
    this.listeners.set(address.port, { server, wss });
    return address.port;
  }

  // Stops taking connections on `port`; with `drop`, its open connections end as if the daemon
  // went away (no close frame).
  async unlisten(port: number, drop = true): Promise<boolean> {
    const l = this.listeners.get(port);
    if (!l) return false;
    this.listeners.delete(port);
    if (drop) for (const c of this.live.values()) if (c.port === port) c.socket.terminate();
    await new Promise<void>((resolve) => l.server.close(() => resolve()));
    return true;
  }

  broadcast(message: Record<string, unknown>): void {
    for (const c of this.live.values()) if (c.authed) c.send(message);
  }

  // The authenticated connections `target` names (an id, a port, or all).
  select(target: { connection?: number; port?: number }): Connection[] {
    return [...this.live.values()].filter(
      (c) => c.authed && (target.connection === undefined || c.id === target.connection) && (target.port === undefined || c.port === target.port),
    );
  }

  sendMalformed(conn: Connection, kind: Malformed): void {
    const frames: Record<Malformed, string | Buffer> = {
      unparsable: '{"type": "app:state", ',
      binary: Buffer.from([0xde, 0xad, 0xbe, 0xef]),
      oversized: JSON.stringify({ type: "status", state: "ok", msg: "x".repeat(2 << 20) }),
      "not-a-message": "[1, 2, 3]",
    };
    conn.socket.send(frames[kind]);
    this.note(conn.id, { dir: "out", message: { malformed: kind } });
  }

  close(conn: Connection, code: number): void {
    // 1006 is what a vanished daemon looks like; it cannot be sent as a code.
    if (code === 1006) conn.socket.terminate();
    else conn.socket.close(code, "closed by the test");
  }

  private note(id: number, frame: Frame): void {
    const r = this.records.find((x) => x.id === id);
    if (r && r.frames.length < MAX_FRAMES_KEPT) r.frames.push({ dir: frame.dir, message: redact(frame.message) });
  }

  private accept(socket: WebSocket, port: number): void {
    const id = this.next++;
    const record: ConnectionRecord = { id, port, authed: false, frames: [] };
    this.records.push(record);
    const conn: Connection = {
      id,
      port,
      socket,
      authed: false,
      send: (m) => {
        if (socket.readyState !== socket.OPEN) return;
        socket.send(JSON.stringify(m));
        this.note(id, { dir: "out", message: m });
        this.recorder.write({ connection: id, event: "sent", message: m });
      },
    };
    this.live.set(id, conn);
    this.recorder.write({ connection: id, event: "open", port });
    socket.on("message", (data, isBinary) => {
      const message = isBinary ? undefined : parse(data);
      this.note(id, { dir: "in", message: message ?? { unreadable: data.toString().slice(0, 200) } });
      this.recorder.write({ connection: id, event: "message", message: message ?? data.toString() });
      if (!conn.authed) {
        if (message?.type !== "auth" || message.token !== this.token) {
          this.recorder.write({ connection: id, event: "auth-rejected" });
          socket.close(UNAUTHORIZED, "unauthorized");
          return;
        }
        conn.authed = record.authed = true;
        this.greet(conn);
        return;
      }
      // A silent daemon takes connections and says nothing at all.
      if (this.settings.faults.has("silent")) return;
      const type = typeof message?.type === "string" ? message.type : undefined;
      const handler = type && Object.prototype.hasOwnProperty.call(handlers, type) ? handlers[type] : undefined;
      if (handler && message) handler(conn, message, this.ctx);
    });
    socket.on("close", (code) => {
      record.closed = code;
      this.live.delete(id);
      this.recorder.write({ connection: id, event: "close", code });
    });
    socket.on("error", () => {});
  }

  // After auth: the session state first (the program's health probe looks for it among the first
  // replies), then the sign-in state every window reads.
  private greet(conn: Connection): void {
    const faults = this.settings.faults;
    if (faults.has("silent")) return;
    if (faults.has("garbage")) {
      conn.socket.send(Buffer.from([0xde, 0xad, 0xbe, 0xef]));
      conn.send({ type: "app:statee" });
      conn.socket.send(Buffer.from('{"type": "app:state"}'));
      return;
    }
    if (faults.has("late-marker")) {
      for (let i = 0; i < 3; i++) conn.send({ type: "app:hello", n: i });
    }
    conn.send(this.state.appState());
    conn.send(this.state.authState());
  }
}
