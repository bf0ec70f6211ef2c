// The speech-to-text side of the stand-in cloud: the stream socket at
// /v1/<org>/projects/<project>/stt/stream and the batch upload at .../stt/transcribe, behind the
// same bearer check, organization check, scripted faults and request record as the REST paths.
// Tests script what the service says and read back what it received under /__dev/stt.

import { recordUploadedMeeting } from "../meetings.js";
import * as http from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer } from "ws";
import type { TokenCheck } from "../auth.js";
import type { Faults } from "../faults.js";
import type { Recorder, Seen } from "../record.js";
import type { World } from "../world.js";
import { defaultScript, scriptFrom, type Json, type ScriptSettings } from "./script.js";
import { serveStream, type StreamRecord } from "./stream.js";
import { queryOf, readUpload, type UploadRecord } from "./upload.js";

export interface SpeechToTextDeps {
  tokens: TokenCheck;
  faults: Faults;
  recorder: Recorder;
  worldOf: (user: string) => World;
  uploadDir: string | null;
  log: (line: string) => void;
}

interface Meeting {
  id: string;
  user: string;
  org: string;
  project: string;
  title: string;
  source: "stream" | "upload";
  createdAt: string;
}

const PATH = /^\/v1\/([^/]+)\/projects\/([^/]+)\/stt\/(stream|transcribe)$/;

function target(pathname: string): { org: string; project: string; kind: "stream" | "transcribe" } | null {
  const m = PATH.exec(pathname);
  if (!m) return null;
  try {
    return { org: decodeURIComponent(m[1]!), project: decodeURIComponent(m[2]!), kind: m[3] as "stream" | "transcribe" };
  } catch {
    return null;
  }
}

const errorBody = (message: string) => ({ error: { message }, errors: [{ message }] });

export class SpeechToText {
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1 << 20 });
  private readonly scripts = new Map<string, ScriptSettings>();
  private fallbackScript = defaultScript();
  private streams: StreamRecord[] = [];
  private uploads: UploadRecord[] = [];
  private meetings: Meeting[] = [];
  private nextId = 1;

  constructor(private readonly deps: SpeechToTextDeps) {}

  isUpload(method: string, pathname: string): boolean {
    return method === "POST" && target(pathname)?.kind === "transcribe";
  }

  // Who may use the path: the bearer's user, and whether the organization and project are theirs.
  private check(req: http.IncomingMessage, org: string, project: string): { user: string; token: string | null } | { status: number; message: string } {
    const id = this.deps.tokens.identify(req.headers.authorization);
    if (!id.user || id.revoked) return { status: 401, message: "Invalid or expired token" };
    const o = this.deps.worldOf(id.user).organizations.find((x) => x.name === org);
    if (!o) return { status: 403, message: "You are not a member of this organization" };
    if (!o.projects.some((p) => p.name === project)) return { status: 404, message: "No such project" };
    return { user: id.user, token: id.token };
  }

  private seen(req: http.IncomingMessage, url: URL, user: string | null, body: unknown): Seen {
    const s: Seen = {
      at: Date.now(),
      method: (req.method ?? "GET").toUpperCase(),
      path: url.pathname,
      query: url.search,
      authorization: req.headers.authorization ?? null,
      user,
      body,
      status: null,
    };
    this.deps.recorder.write(s);
    return s;
  }

  upgrade(req: http.IncomingMessage, socket: Duplex, head: Buffer): void {
    const url = new URL(req.url ?? "/", "http://stand-in");
    const refuse = (status: number, message: string) => {
      const text = JSON.stringify(errorBody(message));
      socket.end(
        `HTTP/1.1 ${status} ${http.STATUS_CODES[status] ?? ""}\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(text)}\r\nConnection: close\r\n\r\n${text}`,
      );
    };
    const t = target(url.pathname);
    if (!t || t.kind !== "stream") return refuse(404, "No socket here");
    const who = this.check(req, t.org, t.project);
    const seen = this.seen(req, url, "user" in who ? who.user : null, null);
    if (!("user" in who)) {
      seen.status = who.status;
      return refuse(who.status, who.message);
    }
    const fault = this.deps.faults.take("GET", url.pathname, who.user, who.token);
    if (fault) {
      switch (fault.kind) {
        case "hang":
          return; // the upgrade is never answered
        case "reset":
          socket.destroy();
          return;
        default:
          seen.status = fault.status ?? 503;
          return refuse(seen.status, fault.messages?.[0] ?? "Scripted refusal");
      }
    }
    const { query } = queryOf(url.searchParams);
    const session = req.headers["x-corvane-session"];
    const record: StreamRecord = {
      id: this.nextId++,
      at: Date.now(),
      user: who.user,
      org: t.org,
      project: t.project,
      target: req.url ?? "",
      query,
      authorization: req.headers.authorization ?? null,
      session: typeof session === "string" ? session : null,
      hello: null,
      controls: [],
      frames: 0,
      audioBytes: 0,
      soundFrames: { mic: 0, loopback: 0 },
      pings: 0,
      bye: false,
      closed: null,
      sent: [],
      errors: [],
    };
    const script = this.scripts.get(who.user) ?? this.fallbackScript;
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      seen.status = 101;
      this.streams.push(record);
      if (script.meetingId !== null) this.addMeeting(who.user, t.org, t.project, script.meetingId, "Live meeting", "stream");
      this.deps.log(`stream ${record.id} opened for ${who.user} (${t.org}/${t.project}, ${query.provider?.[0] ?? "no provider"})`);
      serveStream(ws, record, script, this.deps.log);
    });
  }

  private addMeeting(user: string, org: string, project: string, id: string, title: string, source: Meeting["source"]): Meeting {
    const m: Meeting = { id, user, org, project, title, source, createdAt: new Date().toISOString() };
    this.meetings.push(m);
    return m;
  }

  async upload(req: http.IncomingMessage, res: http.ServerResponse, headers: Record<string, string>): Promise<void> {
    const url = new URL(req.url ?? "/", "http://stand-in");
    const t = target(url.pathname)!;
    const answer = (seen: Seen, status: number, body?: unknown) => {
      seen.status = status;
      const text = body === undefined ? "" : JSON.stringify(body);
      res.writeHead(status, { ...headers, "Content-Type": "application/json", "Content-Length": String(Buffer.byteLength(text)) }).end(text);
    };
    const who = this.check(req, t.org, t.project);
    const { query, order } = queryOf(url.searchParams);
    const record: UploadRecord = {
      id: this.nextId++,
      at: Date.now(),
      user: "user" in who ? who.user : "",
      org: t.org,
      project: t.project,
      query,
      queryOrder: order,
      authorization: req.headers.authorization ?? null,
      contentType: req.headers["content-type"] ?? null,
      file: null,
      title: null,
      otherFields: [],
      meetingId: null,
      status: null,
    };
    const seen = this.seen(req, url, "user" in who ? who.user : null, record);
    if (!("user" in who)) {
      req.resume();
      return answer(seen, who.status, errorBody(who.message));
    }
    this.uploads.push(record);
    const fault = this.deps.faults.take("POST", url.pathname, who.user, who.token);
    if (fault?.kind === "hang") return; // the body is left unread and nothing is answered
    if (fault?.kind === "reset") return void req.socket.destroy();
    const failed = await readUpload(req, record, this.deps.uploadDir);
    if (failed) return answer(seen, (record.status = failed.status), errorBody(failed.message));
    if (fault) {
      record.status = fault.status ?? 500;
      return answer(seen, record.status, fault.body ?? errorBody(fault.messages?.[0] ?? "Scripted failure"));
    }
    const meeting = this.addMeeting(who.user, t.org, t.project, `upload-${record.id}`, record.title ?? record.file!.name, "upload");
    const project = this.deps.worldOf(who.user).organizations.find((x) => x.name === t.org)?.projects.find((p) => p.name === t.project);
    if (project) recordUploadedMeeting(project, meeting.id, meeting.title);
    record.meetingId = meeting.id;
    record.status = 200;
    this.deps.log(`upload ${record.id}: ${record.file!.name} (${record.file!.size} bytes) made meeting ${meeting.id} for ${who.user}`);
    // The answer the page reads: the meeting made, with what the transcription found (nothing is
    // transcribed here).
    answer(seen, 200, { meeting_id: meeting.id, utterance_count: 0, duration_s: 0, title: meeting.title, createdAt: meeting.createdAt });
  }

  // GET /__dev/stt: what the service received (one user's when named); POST: that user's script
  // (the script of users without one when no user is named).
  control(method: string, body: Json, user: string | undefined): { status: number; body?: unknown } {
    const mine = <T extends { user: string }>(list: T[]) => (user ? list.filter((x) => x.user === user) : list);
    if (method === "GET") return { status: 200, body: { streams: mine(this.streams), uploads: mine(this.uploads), meetings: mine(this.meetings) } };
    if (method === "POST") {
      const { user: _, ...patch } = body;
      try {
        const script = scriptFrom(patch, (user && this.scripts.get(user)) || defaultScript());
        if (user) this.scripts.set(user, script);
        else this.fallbackScript = script;
        return { status: 200, body: script };
      } catch (e) {
        return { status: 400, body: { error: (e as Error).message } };
      }
    }
    return { status: 404, body: { error: `no control ${method} /__dev/stt` } };
  }

  reset(user?: string): void {
    const others = <T extends { user: string }>(list: T[]) => (user ? list.filter((x) => x.user !== user) : []);
    this.streams = others(this.streams);
    this.uploads = others(this.uploads);
    this.meetings = others(this.meetings);
    if (user) this.scripts.delete(user);
    else {
      this.scripts.clear();
      this.fallbackScript = defaultScript();
    }
  }
}
