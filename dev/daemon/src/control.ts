// Controls for tests, on a loopback port of their own: push any message or a malformed frame,
// close connections with a chosen code, stop or start listening on a port, rotate the token,
// change the sign-in, and read every connection's frames.
//
//   GET  /frames                         every connection with its frames (tokens redacted)
//   POST /push        {message, connection?, port?}
//   POST /malformed   {kind: unparsable|binary|oversized|not-a-message, connection?, port?}
//   POST /close       {code, connection?, port?}        1006 drops without a close frame
//   POST /unlisten    {port, drop?}                     drop (default true) ends its connections
//   POST /listen      {port}
//   POST /rotate-token {token?}                         writes "ipc-token" anew
//   POST /sign-in     {email?, onboarded?}  POST /sign-out  POST /require-mfa {on}
//   POST /session     {phase, meetingId?, ...}          broadcast as "app:state"
//   POST /reminder    {minutesUntil?}  POST /meeting-detected {}   calendar pop-ups on demand
//   POST /deals       {deals?, count?, fetch?: answer|silent, push?}   the daemon's deal list, kept
//                     as given (bad entries too) or `count` generated ones; pushed as "crm:deals"
//                     unless push is false
//   POST /consent     {outcome?, disconnect?, delayMs?, reset?}   how Google consents end (consent.ts)
import * as http from "node:http";
import type * as net from "node:net";

import type { Hub, Malformed } from "./hub.js";
import type { DaemonState } from "./state.js";
import { manyDeals } from "./deals.js";
import { setConsent } from "./consent.js";

type Body = Record<string, unknown>;
type Action = (body: Body) => Promise<unknown> | unknown;

const MAX_BODY = 8 << 20;
const num = (v: unknown) => (typeof v === "number" && Number.isInteger(v) ? v : undefined);
const target = (b: Body) => ({ connection: num(b.connection), port: num(b.port) });

function meetingEvent(minutesFromNow: number) {
  const start = new Date(Date.now() + minutesFromNow * 60_000);
  return {
    id: `event-${start.getTime()}`,
    title: "Pipeline review with Analytical Engines",
    scheduledAt: start.toISOString(),
    start: start.toISOString(),
    end: new Date(start.getTime() + 30 * 60_000).toISOString(),
    meetingUrl: "https://meet.corvane.test/abc-defg-hij",
    attendees: [{ email: "ada@analytical.test", name: "Ada" }],
  };
}

export function startControl(
  port: number,
  hub: Hub,
  state: DaemonState,
  rotateToken: (token?: string) => string,
): Promise<number> {
  const signedInChanged = () => {
    hub.broadcast(state.authState());
    if (state.signedIn) hub.broadcast({ type: "crm:user", user: state.user });
  };
  const actions: Record<string, Action> = {
    push: (b) => {
      if (!b.message || typeof b.message !== "object") throw new Error("message must be an object");
      const conns = hub.select(target(b));
      for (const c of conns) c.send(b.message as Body);
      return { sent: conns.map((c) => c.id) };
    },
    malformed: (b) => {
      const kind = b.kind as Malformed;
      if (!["unparsable", "binary", "oversized", "not-a-message"].includes(kind)) throw new Error("unknown kind");
      const conns = hub.select(target(b));
      for (const c of conns) hub.sendMalformed(c, kind);
      return { sent: conns.map((c) => c.id) };
    },
    close: (b) => {
      const code = num(b.code);
      if (code === undefined || !(code === 1000 || code === 1006 || (code >= 3000 && code <= 4999))) throw new Error("code must be 1000, 1006 or 3000-4999");
      const conns = hub.select(target(b));
      for (const c of conns) hub.close(c, code);
      return { closed: conns.map((c) => c.id) };
    },
    unlisten: async (b) => ({ stopped: await hub.unlisten(num(b.port) ?? -1, b.drop !== false) }),
    listen: async (b) => ({ port: await hub.listen(num(b.port) ?? 0) }),
    "rotate-token": (b) => {
      rotateToken(typeof b.token === "string" && b.token ? b.token : undefined);
      return { rotated: true };
    },
    "sign-in": (b) => {
      state.signIn(typeof b.email === "string" ? b.email : state.user.email);
      state.onboarded = b.onboarded !== false;
      signedInChanged();
      return state.authState();
    },
    "sign-out": () => {
      state.signOut();
      signedInChanged();
      return state.authState();
    },
    "require-mfa": (b) => {
      state.requireMfa = b.on !== false;
      return { requireMfa: state.requireMfa };
    },
    session: (b) => {
      state.session = {
        phase: typeof b.phase === "string" ? b.phase : "IDLE",
        meetingId: typeof b.meetingId === "string" ? b.meetingId : null,
        sessionFile: typeof b.sessionFile === "string" ? b.sessionFile : null,
        startedAt: num(b.startedAt) ?? null,
        partial: b.partial === true,
      };
      hub.broadcast(state.appState());
      return state.appState();
    },
    reminder: (b) => {
      const minutesUntil = num(b.minutesUntil) ?? 5;
      const message = { type: "calendar:reminder", event: meetingEvent(minutesUntil), minutesUntil, context: { source: "calendar" } };
      hub.broadcast(message);
      return message;
    },
    deals: (b) => {
      if (b.deals !== undefined && !Array.isArray(b.deals)) throw new Error("deals must be a list");
      if (b.fetch !== undefined && b.fetch !== "answer" && b.fetch !== "silent") throw new Error("fetch must be answer or silent");
      if (Array.isArray(b.deals)) state.deals = b.deals;
      if (b.count !== undefined) {
        if (typeof b.count !== "number" || !Number.isInteger(b.count) || b.count < 0 || b.count > 100_000) throw new Error("count must be a whole number from 0 to 100000");
        state.deals = manyDeals(b.count);
      }
      if (b.fetch !== undefined) state.dealFetch = b.fetch as "answer" | "silent";
      if (b.push !== false && state.signedIn) hub.broadcast({ type: "crm:deals", deals: state.deals });
      return { deals: state.deals, fetch: state.dealFetch };
    },
    consent: (b) => setConsent(b),
    "meeting-detected": () => {
      const message = { type: "calendar:meeting-detected", event: meetingEvent(0), source: "calendar", context: { app: "browser" } };
      hub.broadcast(message);
      return message;
    },
  };

  const server = http.createServer((req, res) => {
    const reply = (status: number, value: unknown) => {
      res.writeHead(status, { "Content-Type": "application/json" });
      res.end(JSON.stringify(value));
    };
    const name = (req.url ?? "/").replace(/^\/+/, "").split("?")[0] ?? "";
    if (req.method === "GET" && name === "frames") return reply(200, { ports: hub.ports(), connections: hub.records });
    const action = req.method === "POST" && Object.prototype.hasOwnProperty.call(actions, name) ? actions[name] : undefined;
    if (!action) return reply(404, { error: `no control ${req.method} /${name}` });
    let size = 0;
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY) req.destroy();
      else chunks.push(c);
    });
    req.on("end", async () => {
      try {
        const text = Buffer.concat(chunks).toString() || "{}";
        const body: unknown = JSON.parse(text);
        if (!body || typeof body !== "object" || Array.isArray(body)) throw new Error("the body must be a JSON object");
        reply(200, (await action(body as Body)) ?? {});
      } catch (e) {
        reply(400, { error: e instanceof Error ? e.message : String(e) });
      }
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve((server.address() as net.AddressInfo).port));
  });
}
