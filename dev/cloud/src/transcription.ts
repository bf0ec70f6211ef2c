// A live meeting's transcription socket as the meeting screen expects it: the token in the query,
// then utterances on a timer (with an `update` of the last one and a speaker rename), scripted
// refusals and drops, and a record per meeting. Addresses and tokens are never logged.

import type * as http from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";
import type { TokenCheck } from "./auth.js";

const PATH = /^\/v1\/([^/]+)\/projects\/([^/]+)\/meetings\/([^/]+)\/transcription$/;

export interface TranscriptionScript {
  // That many upgrades are answered 503 (the page sees 1006 before open).
  refuseUpgrades: number;
  // Messages sent one per `everyMs` after the socket opens, then nothing.
  messages: unknown[];
  everyMs: number;
  // Close each socket after this many messages (a drop), 0 for never.
  dropAfter: number;
}

interface TranscriptionRecord {
  upgrades: number;
  refused: number;
  unauthorized: number;
  opened: number;
  sent: number;
  closes: { code: number }[];
  scopes: { orgName: string; projectName: string }[];
}

export const defaultTranscriptionScript = (): TranscriptionScript => ({
  refuseUpgrades: 0,
  everyMs: 1500,
  dropAfter: 0,
  messages: [
    { utterance: { words: "Renewals first: Northwind is due on the thirtieth.", start: 4, speaker: "Priya Natarajan" } },
    { utterance: { words: "We have the signed order form", start: 8, speaker: "Marcus Lee" } },
    { utterance: { words: "We have the signed order form, so that one is safe.", start: 8, speaker: "Marcus Lee" }, update: true },
    { nameMap: { "Marcus Lee": "Marcus L." } },
    { utterance: { words: "Contoso still needs a pricing answer this week.", start: 13, speaker: "Priya Natarajan" } },
  ],
});

function scriptFrom(body: Record<string, unknown>): TranscriptionScript {
  const d = defaultTranscriptionScript();
  const num = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : fallback);
  if (body.messages !== undefined && !Array.isArray(body.messages)) throw new Error("messages must be a list");
  return {
    refuseUpgrades: num(body.refuseUpgrades, d.refuseUpgrades),
    everyMs: num(body.everyMs, d.everyMs),
    dropAfter: num(body.dropAfter, d.dropAfter),
    messages: Array.isArray(body.messages) ? body.messages : d.messages,
  };
}

const decode = (s: string) => {
  try {
    return decodeURIComponent(s);
  } catch {
    return null;
  }
};

export function createTranscriptionSockets(tokens: TokenCheck, log: (line: string) => void) {
  const wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 16 });
  const scripts = new Map<string, TranscriptionScript>();
  const records = new Map<string, TranscriptionRecord>();
  const live = new Map<string, Set<WebSocket>>();
  const recordOf = (id: string) => {
    let r = records.get(id);
    if (!r) records.set(id, (r = { upgrades: 0, refused: 0, unauthorized: 0, opened: 0, sent: 0, closes: [], scopes: [] }));
    return r;
  };
  const refuse = (socket: Duplex, status: number, text: string) => socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);

  function serve(ws: WebSocket, meetingId: string) {
    const script = scripts.get(meetingId) ?? defaultTranscriptionScript();
    const record = recordOf(meetingId);
    record.opened += 1;
    let set = live.get(meetingId);
    if (!set) live.set(meetingId, (set = new Set()));
    set.add(ws);
    let next = 0;
    const timer = setInterval(() => {
      if (next >= script.messages.length) return clearInterval(timer);
      ws.send(JSON.stringify(script.messages[next++]));
      record.sent += 1;
      if (script.dropAfter > 0 && next % script.dropAfter === 0) ws.terminate();
    }, script.everyMs);
    ws.on("close", (code) => {
      clearInterval(timer);
      set.delete(ws);
      record.closes.push({ code });
    });
  }

  return {
    upgrade(req: http.IncomingMessage, socket: Duplex, head: Buffer): boolean {
      const url = new URL(req.url ?? "/", "http://stand-in");
      const m = PATH.exec(url.pathname);
      if (!m) return false;
      const [orgName, projectName, meetingId] = [decode(m[1]!), decode(m[2]!), decode(m[3]!)];
      if (!orgName || !projectName || !meetingId) {
        refuse(socket, 400, "Bad Request");
        return true;
      }
      const record = recordOf(meetingId);
      record.upgrades += 1;
      record.scopes.push({ orgName, projectName });
      const id = tokens.identify(`Bearer ${url.searchParams.get("access-token") ?? ""}`);
      if (!id.user || id.revoked) {
        record.unauthorized += 1;
        refuse(socket, 401, "Unauthorized");
        return true;
      }
      const script = scripts.get(meetingId);
      if (script && script.refuseUpgrades > 0) {
        script.refuseUpgrades -= 1;
        record.refused += 1;
        refuse(socket, 503, "Service Unavailable");
        return true;
      }
      wss.handleUpgrade(req, socket, head, (ws) => serve(ws, meetingId));
      log("transcription socket upgrade");
      return true;
    },
    // POST /__dev/transcription {meetingId, ...script}; GET ?meetingId= the record; DELETE forgets
    // it and ends its sockets; POST /__dev/transcription/push {meetingId, message | close | terminate}.
    control(method: string, path: string, body: Record<string, unknown>, query: URLSearchParams): { status: number; body?: unknown } | null {
      const m = /^\/__dev\/transcription(\/push)?$/.exec(path);
      if (!m) return null;
      const meetingId = typeof body.meetingId === "string" ? body.meetingId : query.get("meetingId");
      if (!meetingId) return { status: 400, body: { error: "meetingId is required" } };
      const sockets = [...(live.get(meetingId) ?? [])];
      if (m[1]) {
        for (const ws of sockets) {
          if (typeof body.close === "number") ws.close(body.close);
          else if (body.terminate === true) ws.terminate();
          else ws.send(JSON.stringify(body.message));
        }
        return { status: 200, body: { sockets: sockets.length } };
      }
      if (method === "POST") {
        try {
          scripts.set(meetingId, scriptFrom(body));
        } catch (e) {
          return { status: 400, body: { error: (e as Error).message } };
        }
        records.delete(meetingId);
        return { status: 204 };
      }
      if (method === "GET") return { status: 200, body: recordOf(meetingId) };
      if (method === "DELETE") {
        scripts.delete(meetingId);
        records.delete(meetingId);
        for (const ws of sockets) ws.terminate();
        return { status: 204 };
      }
      return { status: 404, body: { error: `no control ${method} ${path}` } };
    },
    reset() {
      scripts.clear();
      records.clear();
      for (const set of live.values()) for (const ws of set) ws.terminate();
    },
  };
}
