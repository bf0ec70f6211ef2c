// The loopback WebSocket endpoint: the first message authenticates, a wrong or missing token
// closes with 4401, an accepted one is answered with the app state.
import * as net from "node:net";
import { WebSocketServer, type WebSocket, type RawData } from "ws";

import { appState, handlers, type Connection } from "./messages.js";
import type { Recorder } from "./record.js";
import type { Settings } from "./settings.js";

export const UNAUTHORIZED = 4401;

function parse(data: RawData): Record<string, unknown> | undefined {
  try {
    const value: unknown = JSON.parse(data.toString());
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;
  } catch {
    return undefined;
  }
}

function greet(conn: Connection, settings: Settings): void {
  if (settings.faults.has("silent")) return;
  if (settings.faults.has("garbage")) {
    conn.socket.send(Buffer.from([0xde, 0xad, 0xbe, 0xef]));
    conn.send({ type: "app:statee" });
    conn.socket.send(Buffer.from('{"type": "app:state"}'));
    return;
  }
  if (settings.faults.has("late-marker")) {
    for (let i = 0; i < 3; i++) conn.send({ type: "app:hello", n: i });
  }
  conn.send(appState());
}

export function attach(wss: WebSocketServer, token: string, settings: Settings, recorder: Recorder): void {
  let next = 1;
  wss.on("connection", (socket: WebSocket) => {
    const conn: Connection = {
      id: next++,
      socket,
      send: (m) => socket.send(JSON.stringify(m)),
    };
    let authed = false;
    recorder.write({ connection: conn.id, event: "open" });
    socket.on("message", (data, isBinary) => {
      const message = isBinary ? undefined : parse(data);
      recorder.write({ connection: conn.id, event: "message", message: message ?? data.toString() });
      if (!authed) {
        if (message?.type !== "auth" || message.token !== token) {
          recorder.write({ connection: conn.id, event: "auth-rejected" });
          socket.close(UNAUTHORIZED, "unauthorized");
          return;
        }
        authed = true;
        greet(conn, settings);
        return;
      }
      const handler = typeof message?.type === "string" ? handlers[message.type] : undefined;
      if (handler && message) handler(conn, message);
    });
    socket.on("close", (code) => recorder.write({ connection: conn.id, event: "close", code }));
    socket.on("error", () => {});
  });
}

// Something that is not us on the port: plain HTTP 200 to anything.
export function occupiedServer(): net.Server {
  return net.createServer((sock) => {
    sock.on("error", () => {});
    sock.once("data", () => sock.end("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
  });
}

// Listens on the first port of `ports` that is free; the port it got.
export async function listenFirst(make: () => net.Server | WebSocketServer, ports: number[]): Promise<{ server: net.Server; port: number }> {
  let last: unknown;
  for (const port of ports) {
    const made = make();
    const server: net.Server = made instanceof WebSocketServer ? (made.options.server as net.Server) : made;
    try {
      await new Promise<void>((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
          server.off("error", reject);
          resolve();
        });
      });
      const address = server.address();
      return { server, port: typeof address === "object" && address ? address.port : port };
    } catch (e) {
      last = e;
    }
  }
  throw last ?? new Error("no port to listen on");
}
