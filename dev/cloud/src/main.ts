// The stand-in cloud: what the desktop application expects of the real REST API, with the bearer
// check, scripted faults and a record of every request. Test controls live under /__dev/ and are
// reachable only from this machine (the stand-in listens on loopback alone).

import * as http from "node:http";
import { TokenCheck } from "./auth.js";
import { createAssistantSockets } from "./coach/sockets.js";
import { Faults, type FaultRule } from "./faults.js";
import { Recorder, type Seen } from "./record.js";
import { route } from "./routes.js";
import { readSettings } from "./settings.js";
import { defaultWorld, worldFrom, type Json, type World } from "./world.js";
import { SpeechToText } from "./stt/index.js";
import { CrashIngest } from "./crash.js";
import { DesktopUpdates } from "./update/index.js";
import { createTranscriptionSockets } from "./transcription.js";
import { seededWav } from "./meetingSeed.js";
import { accountRoute, identityControl, seedAccount } from "./account/index.js";
import { applyOnboardingSeed, isFreshAddress, makeFresh, onboardingControl } from "./onboarding.js";
import { isPhotoUpload, photoOf, readPhotoUpload } from "./people.js";
import { integrationControl } from "./integrations.js";
import { withSampleWorkspace } from "./account/sampleWorkspace.js";

const MAX_BODY = 1 << 20;

function log(line: string): void {
  process.stdout.write(`[dev-cloud] ${line}\n`);
}

async function readBody(req: http.IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > MAX_BODY) throw new Error("body too large");
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks).toString("utf8");
}

function parse(text: string): unknown {
  if (text === "") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

// Whole or by one byte range, as media players ask.
function serveRecording(req: http.IncomingMessage, res: http.ServerResponse, bytes: Buffer, type = "audio/wav"): void {
  const headers = { "Content-Type": type, "Accept-Ranges": "bytes", "Access-Control-Allow-Origin": req.headers.origin ?? "*" };
  const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range ?? "");
  if (!range || (range[1] === "" && range[2] === "")) {
    res.writeHead(200, { ...headers, "Content-Length": String(bytes.length) }).end(bytes);
    return;
  }
  const start = range[1] === "" ? Math.max(0, bytes.length - Number(range[2])) : Number(range[1]);
  const end = range[1] === "" || range[2] === "" ? bytes.length - 1 : Math.min(Number(range[2]), bytes.length - 1);
  if (start > end || start >= bytes.length) {
    res.writeHead(416, { ...headers, "Content-Range": `bytes */${bytes.length}` }).end();
    return;
  }
  res.writeHead(206, { ...headers, "Content-Range": `bytes ${start}-${end}/${bytes.length}`, "Content-Length": String(end - start + 1) }).end(bytes.subarray(start, end + 1));
}

function main(): void {
  const settings = readSettings();
  const tokens = new TokenCheck(settings.secret, settings.tokens, settings.tokensFile);
  const faults = new Faults();
  const assistant = createAssistantSockets(tokens, log);
  const transcription = createTranscriptionSockets(tokens, log);
  const recording = seededWav();
  const recorder = new Recorder(settings.recordPath);
  const worlds = new Map<string, World>();
  const worldOf = (user: string) => {
    let w = worlds.get(user);
    if (!w) worlds.set(user, (w = isFreshAddress(user) ? makeFresh(defaultWorld(user)) : settings.sampleWorkspace ? withSampleWorkspace(defaultWorld(user)) : defaultWorld(user)));
    return w;
  };
  const stt = new SpeechToText({ tokens, faults, recorder, worldOf, uploadDir: settings.uploadDir, log });
  const updates = new DesktopUpdates(settings.updateMode);
  const crashes = new CrashIngest();

  const cors = (req: http.IncomingMessage): Record<string, string> => ({
    // Pages load from the program's own scheme or the test server; any of them may call.
    "Access-Control-Allow-Origin": req.headers.origin ?? "*",
    "Access-Control-Allow-Headers": "Authorization, Content-Type",
    "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  });

  const send = (req: http.IncomingMessage, res: http.ServerResponse, status: number, body?: unknown) => {
    const headers: Record<string, string> = { ...cors(req) };
    if (body === undefined) {
      res.writeHead(status, { ...headers, "Content-Length": "0" }).end();
      return;
    }
    const text = JSON.stringify(body);
    res.writeHead(status, { ...headers, "Content-Type": "application/json" }).end(text);
  };

  function control(req: http.IncomingMessage, res: http.ServerResponse, path: string, body: unknown, query: URLSearchParams): void {
    const b = (body ?? {}) as Json;
    const user = typeof b.user === "string" ? b.user : query.get("user") ?? undefined;
    if (path === "/__dev/update") {
      const r = updates.control(req.method ?? "GET", b);
      return send(req, res, r.status, r.body);
    }
    if (path === "/__dev/crash") {
      if (req.method === "DELETE") {
        crashes.clear();
        return send(req, res, 204);
      }
      return send(req, res, 200, crashes.reports);
    }
    if (path === "/__dev/stt") {
      const r = stt.control(req.method ?? "GET", b, user);
      return send(req, res, r.status, r.body);
    }
    if (path === "/__dev/identity") return user ? send(req, res, 200, identityControl(worldOf(user), req.method ?? "GET", b).body) : send(req, res, 400, { error: "user is required" });
    const live = transcription.control(req.method ?? "GET", path, b, query);
    if (live) return send(req, res, live.status, live.body);
    const sockets = assistant.control(req.method ?? "GET", path, b, query);
    if (sockets) return send(req, res, sockets.status, sockets.body);
    const integrations = integrationControl(req.method ?? "GET", path, b, worldOf);
    if (integrations) return send(req, res, integrations.status, integrations.body);
    switch (`${req.method} ${path}`) {
      case "GET /__dev/requests":
        return send(req, res, 200, recorder.seen.filter((s) => (!user || s.user === user) && (!query.get("token") || s.authorization === `Bearer ${query.get("token")}`)));
      case "DELETE /__dev/requests":
        recorder.clear(user);
        return send(req, res, 204);
      case "POST /__dev/users":
        if (!user) return send(req, res, 400, { error: "user is required" });
        worlds.set(user, seedAccount(worldFrom(user, b), b));
        applyOnboardingSeed(worlds.get(user)!, b);
        return send(req, res, 200, worlds.get(user)!.me);
      case "POST /__dev/onboarding": {
        if (!user) return send(req, res, 400, { error: "user is required" });
        const r = onboardingControl(worldOf(user), b);
        return send(req, res, r.status, r.body);
      }
      case "GET /__dev/users":
        return user ? send(req, res, 200, worldOf(user)) : send(req, res, 400, { error: "user is required" });
      case "POST /__dev/tokens":
        if (typeof b.token !== "string" || !user) return send(req, res, 400, { error: "token and user are required" });
        tokens.added.set(b.token, user);
        tokens.revoked.delete(b.token);
        return send(req, res, 204);
      case "POST /__dev/revoke":
        if (typeof b.token !== "string") return send(req, res, 400, { error: "token is required" });
        tokens.revoked.add(b.token);
        return send(req, res, 204);
      case "POST /__dev/faults":
        try {
          faults.add(b as unknown as FaultRule);
        } catch (e) {
          return send(req, res, 400, { error: (e as Error).message });
        }
        return send(req, res, 204);
      case "POST /__dev/reset":
        // One user's account, faults and record; everything when no user is named.
        if (user) {
          worlds.delete(user);
          faults.clear(user);
          recorder.clear(user);
          stt.reset(user);
        } else {
          worlds.clear();
          faults.clear();
          recorder.clear();
          stt.reset();
          transcription.reset();
          updates.reset();
          crashes.clear();
          tokens.revoked.clear();
          tokens.added.clear();
        }
        return send(req, res, 204);
      default:
        return send(req, res, 404, { error: `no control ${req.method} ${path}` });
    }
  }

  const server = http.createServer((req, res) => {
    void (async () => {
      const url = new URL(req.url ?? "/", "http://stand-in");
      const method = (req.method ?? "GET").toUpperCase();
      // Recordings are far larger than any REST body: the upload reads its own.
      if (stt.isUpload(method, url.pathname)) return stt.upload(req, res, cors(req), `http://${req.headers.host ?? `${settings.host}:${settings.port}`}`);
      let text = "";
      let photo: unknown;
      try {
        if (isPhotoUpload(method, url.pathname)) photo = await readPhotoUpload(req);
        else text = await readBody(req);
      } catch {
        return send(req, res, 413, { errors: [{ message: "Body too large" }] });
      }
      // The update service and the crash ingest know no bearer and are no REST requests.
      if (updates.isUpdatePath(method, url.pathname)) {
        const a = updates.answer(url.pathname, req.headers.host ?? `${settings.host}:${settings.port}`);
        res.writeHead(a.status, { ...a.headers, "Content-Length": String(Buffer.byteLength(a.body)) }).end(a.body);
        return;
      }
      if (crashes.isIngestPath(url.pathname)) {
        if (method === "OPTIONS") return send(req, res, 204);
        const r = crashes.receive(req, url.pathname, url.searchParams, text);
        return send(req, res, r.status, r.body);
      }
      // The seeded recordings, at the content origin: a media element sends no bearer.
      const recorded = method === "GET" && /^\/content\/recordings\/([\w.-]+)$/.exec(url.pathname);
      if (recorded) {
        const uploaded = stt.recording(recorded[1]!);
        if (uploaded) return serveRecording(req, res, uploaded.bytes, uploaded.type);
        if (recorded[1]!.endsWith(".wav")) return serveRecording(req, res, recording);
      }
      const shown = method === "GET" && /^\/content\/photos\/([^/]+)$/.exec(url.pathname);
      if (shown) {
        const p = photoOf(worlds.values(), decodeURIComponent(shown[1]!));
        if (!p) return send(req, res, 404);
        res.writeHead(200, { "Content-Type": p.type, "Content-Length": String(p.bytes.length), "Access-Control-Allow-Origin": req.headers.origin ?? "*" }).end(p.bytes);
        return;
      }
      const body = photo ?? parse(text);
      if (url.pathname.startsWith("/__dev/")) return control(req, res, url.pathname, body, url.searchParams);

      const id = tokens.identify(req.headers.authorization);
      const seen: Seen = {
        at: Date.now(),
        method,
        path: url.pathname,
        query: url.search,
        authorization: req.headers.authorization ?? null,
        user: id.user,
        body,
        status: null,
      };
      recorder.write(seen);
      if (method === "OPTIONS") {
        seen.status = 204;
        return send(req, res, 204);
      }
      const answer = (status: number, out?: unknown) => {
        seen.status = status;
        send(req, res, status, out);
      };
      if (!id.user || id.revoked) return answer(401, { errors: [{ message: "Invalid or expired token" }] });

      const fault = faults.take(method, url.pathname, id.user, id.token);
      if (fault) {
        switch (fault.kind) {
          case "hang":
            return; // never answered; the client gives up on its own
          case "reset":
            req.socket.destroy();
            return;
          case "errors":
            return answer(fault.status ?? 400, { errors: (fault.messages ?? ["Scripted failure"]).map((message) => ({ message })) });
          case "status":
            return answer(fault.status ?? 500, fault.body);
        }
      }
      const account = { tokens, fixedTokens: settings.tokens, forget: (u: string) => void worlds.delete(u), log };
      const result =
        accountRoute(account, worldOf(id.user), id.user, id.token, method, url.pathname, body, url.searchParams) ??
        route(worldOf(id.user), method, url.pathname, body, url.searchParams, `http://${req.headers.host ?? `${settings.host}:${settings.port}`}`);
      answer(result.status, result.body);
    })().catch((e: unknown) => {
      log(`request failed: ${e instanceof Error ? e.message : String(e)}`);
      if (!res.headersSent) res.writeHead(500, { "Content-Length": "0" }).end();
    });
  });
  // One listener for every socket family: the assistant's sockets first, then speech to text,
  // which answers 404 to anything that is not its own.
  server.on("upgrade", (req, socket, head) => {
    if (assistant.upgrade(req, socket, head)) return;
    if (transcription.upgrade(req, socket, head)) return;
    stt.upgrade(req, socket, head);
  });
  server.listen(settings.port, settings.host, () => {
    const address = server.address();
    const port = typeof address === "object" && address ? address.port : settings.port;
    log(`listening on http://${settings.host}:${port}`);
  });
  const stop = (signal: string) => {
    log(`stopping (${signal})`);
    server.close();
    process.exit(0);
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
}

try {
  main();
} catch (e) {
  log(`failed: ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
}
