// The cloud's coaching and chat sockets as the hud expects them, scripted per test. Addresses and
// tokens are never written to the log.

import type * as http from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type RawData, type WebSocket } from "ws";
import type { TokenCheck } from "../auth.js";
import { defaultScript, emptyRecord, scriptFrom, type SocketRecord, type SocketScript } from "./script.js";

const COACHING = /^\/v1\/([^/]+)\/projects\/([^/]+)\/meetings\/([^/]+)\/coaching$/;
const CHAT = /^\/v1\/([^/]+)\/projects\/([^/]+)\/chat$/;
const MAX_FRAME = 1 << 20;
const AUTH_WAIT_MS = 10_000;

type Family = "coaching" | "chat";

interface Control {
  status: number;
  body?: unknown;
}

const decode = (segment: string) => {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
};

function parse(data: RawData): Record<string, unknown> | null {
  try {
    const v = JSON.parse(data.toString()) as unknown;
    return v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function refuse(socket: Duplex, status: number, text: string): void {
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

export interface AssistantSockets {
  // True when the request was one of these sockets' (answered or refused).
  upgrade(req: http.IncomingMessage, socket: Duplex, head: Buffer): boolean;
  // Test controls under /__dev/coaching and /__dev/chat; null for any other path.
  control(method: string, path: string, body: Record<string, unknown>, query: URLSearchParams): Control | null;
}

export function createAssistantSockets(tokens: TokenCheck, log: (line: string) => void): AssistantSockets {
  const wss = new WebSocketServer({ noServer: true, maxPayload: MAX_FRAME });
  const scripts: Record<Family, Map<string, SocketScript>> = { coaching: new Map(), chat: new Map() };
  const records: Record<Family, Map<string, SocketRecord>> = { coaching: new Map(), chat: new Map() };
  const live: Record<Family, Map<string, Set<WebSocket>>> = { coaching: new Map(), chat: new Map() };

  const scriptOf = (f: Family, key: string) => scripts[f].get(key) ?? defaultScript();
  const recordOf = (f: Family, key: string) => {
    let r = records[f].get(key);
    if (!r) records[f].set(key, (r = emptyRecord()));
    return r;
  };
  const userOf = (token: unknown) => {
    if (typeof token !== "string") return null;
    const id = tokens.identify(`Bearer ${token}`);
    return id.user && !id.revoked ? id.user : null;
  };

  function track(f: Family, key: string, ws: WebSocket) {
    let set = live[f].get(key);
    if (!set) live[f].set(key, (set = new Set()));
    set.add(ws);
    const record = recordOf(f, key);
    record.opened += 1;
    ws.on("close", (code, reason) => {
      set.delete(ws);
      record.closes.push({ code, reason: reason.toString() });
    });
  }

  const sendJson = (ws: WebSocket, message: unknown) => {
    if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(message));
  };

  function coaching(ws: WebSocket, meetingId: string) {
    const script = scriptOf("coaching", meetingId);
    const record = recordOf("coaching", meetingId);
    track("coaching", meetingId, ws);
    let authed = false;
    const authTimer = setTimeout(() => ws.close(4408, "auth timeout"), AUTH_WAIT_MS);
    ws.on("close", () => clearTimeout(authTimer));
    ws.on("message", (data) => {
      const m = parse(data);
      record.received.push(m && m.type === "auth" ? { type: "auth", token: typeof m.token === "string" ? "(given)" : null } : m);
      if (!m) return;
      if (!authed) {
        if (m.type !== "auth" || !userOf(m.token)) return ws.close(4401, "unauthorized");
        authed = true;
        clearTimeout(authTimer);
        sendJson(ws, { type: "ready" });
        for (const message of script.messages) sendJson(ws, message);
        return;
      }
      if (m.type === "ping" && script.pong) sendJson(ws, { type: "pong" });
    });
  }

  function chat(ws: WebSocket, user: string) {
    const script = scriptOf("chat", user);
    const record = recordOf("chat", user);
    track("chat", user, ws);
    let next = 0;
    ws.on("message", (data) => {
      const m = parse(data);
      record.received.push(m);
      if (!m) return;
      if (m.type === "ping") {
        if (script.pong) sendJson(ws, { type: "pong", ts: m.ts });
        return;
      }
      if (typeof m.message !== "string") return;
      const entry = next < script.messages.length ? script.messages[next++] : { type: "answer", think: `You asked: ${m.message}` };
      for (const frame of Array.isArray(entry) ? entry : [entry]) sendJson(ws, frame);
    });
  }

  type Target = { family: Family; key: string; orgName: string; projectName: string };
  function route(req: http.IncomingMessage): Target | { refuse: [number, string] } | null {
    const url = new URL(req.url ?? "/", "http://stand-in");
    const c = COACHING.exec(url.pathname);
    const h = c ? null : CHAT.exec(url.pathname);
    const m = c ?? h;
    if (!m) return null;
    const orgName = decode(m[1]!);
    const projectName = decode(m[2]!);
    if (!orgName || !projectName) return { refuse: [400, "Bad Request"] };
    if (c) {
      const meetingId = decode(c[3]!);
      return meetingId ? { family: "coaching", key: meetingId, orgName, projectName } : { refuse: [400, "Bad Request"] };
    }
    const user = userOf(url.searchParams.get("access-token"));
    return user ? { family: "chat", key: user, orgName, projectName } : { refuse: [401, "Unauthorized"] };
  }

  return {
    upgrade(req, socket, head) {
      const target = route(req);
      if (!target) return false;
      if ("refuse" in target) {
        refuse(socket, ...target.refuse);
        return true;
      }
      const { family, key } = target;
      const script = scriptOf(family, key);
      const record = recordOf(family, key);
      record.upgrades += 1;
      record.scopes.push({ orgName: target.orgName, projectName: target.projectName });
      if (script.refuseUpgrades > 0) {
        script.refuseUpgrades -= 1;
        record.refused += 1;
        scripts[family].set(key, script);
        refuse(socket, 503, "Service Unavailable");
        return true;
      }
      const complete = () => {
        if (socket.destroyed) return;
        wss.handleUpgrade(req, socket, head, (ws) => (family === "coaching" ? coaching(ws, key) : chat(ws, key)));
      };
      if (script.openDelayMs > 0) setTimeout(complete, script.openDelayMs);
      else complete();
      log(`${family} socket upgrade`);
      return true;
    },
    control(method, path, body, query) {
      const m = /^\/__dev\/(coaching|chat)(\/push)?$/.exec(path);
      if (!m) return null;
      const family = m[1] as Family;
      const keyName = family === "coaching" ? "meetingId" : "user";
      const key = typeof body[keyName] === "string" ? (body[keyName] as string) : query.get(keyName);
      if (!key) return { status: 400, body: { error: `${keyName} is required` } };
      switch (`${method} ${m[2] ? "push" : "script"}`) {
        case "POST script":
          try {
            scripts[family].set(key, scriptFrom(body));
          } catch (e) {
            return { status: 400, body: { error: (e as Error).message } };
          }
          records[family].delete(key);
          return { status: 204 };
        case "GET script":
          return { status: 200, body: recordOf(family, key) };
        case "DELETE script":
          scripts[family].delete(key);
          records[family].delete(key);
          for (const ws of live[family].get(key) ?? []) ws.terminate();
          return { status: 204 };
        case "POST push": {
          // A message to every open socket of the key, or, with "close", their end.
          const sockets = [...(live[family].get(key) ?? [])];
          for (const ws of sockets) {
            if (typeof body.close === "number") ws.close(body.close, typeof body.reason === "string" ? body.reason : "");
            else if (body.terminate === true) ws.terminate();
            else sendJson(ws, body.message);
          }
          return { status: 200, body: { sockets: sockets.length } };
        }
        default:
          return { status: 404, body: { error: `no control ${method} ${path}` } };
      }
    },
  };
}
