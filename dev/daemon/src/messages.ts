// The daemon's side of the socket protocol: what each message type does. The table grows with
// the message catalogue; a type it does not know is recorded and otherwise ignored.
import type { WebSocket } from "ws";

export interface Connection {
  id: number;
  socket: WebSocket;
  send(message: Record<string, unknown>): void;
}

export type Handler = (conn: Connection, message: Record<string, unknown>) => void;

export function appState(): Record<string, unknown> {
  return { type: "app:state", state: { authenticated: false, user: null } };
}

export const handlers: Record<string, Handler> = {
  logout: (conn) => conn.send(appState()),
  "auth:oauth-callback": () => {},
};
