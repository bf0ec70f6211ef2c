// The speech-to-text side of the stand-in cloud: the stream socket at
// /v1/<org>/projects/<project>/stt/stream and the batch upload at .../stt/transcribe, behind the
// same bearer check, organization check, scripted faults and request record as the REST paths.
// Tests script what the service says and read back what it received under /__dev/stt.

import { meetingsOf, recordUploadedMeeting } from "../meetings.js";
import { meetingContextOf } from "../onboarding.js";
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
import { transcriptOf, utterancesFromScript, utterancesFromStream, wavSeconds, type Utterance } from "./batch.js";

export interface SpeechToTextDeps {
  tokens: TokenCheck;
  faults: Faults;
  recorder: Recorder;
  worldOf: (user: string) => World;
  uploadDir: string | null;
  log: (line: string) => void;
  // How long a batch transcription takes before its meeting is completed.
  batchMs?: number;
}

export const BATCH_MS = 1500;
// A stream that ended longer ago than this is not the recording an upload carries.
const STREAM_MATCH_MS = 120_000;
// Uploaded recordings served back, newest kept.
const KEPT_RECORDINGS = 16;

const extensionOf = (name: string) => {
  const m = /\.([A-Za-z0-9]{1,8})$/.exec(name);
  return m ? `.${m[1]!.toLowerCase()}` : "";
};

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
  // Streams whose lines an upload has taken.
  private claimed = new Set<number>();
  // Uploaded files by the name they are served under at /content/recordings/.
  private recordings = new Map<string, { bytes: Buffer; type: string }>();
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
      endedAt: null,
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

  // An uploaded recording, as a media element asks for it (no bearer).
  recording(name: string): { bytes: Buffer; type: string } | null {
    return this.recordings.get(name) ?? null;
  }

  // The stream this upload is the recording of: the user's latest in the same project that no
  // upload took yet and that is still open or ended a short while ago.
  private streamOf(user: string, org: string, project: string, at: number): StreamRecord | null {
    const candidates = this.streams.filter(
      (s) => s.user === user && s.org === org && s.project === project && !this.claimed.has(s.id) && s.at <= at && (s.endedAt === null || at - s.endedAt <= STREAM_MATCH_MS),
    );
    return candidates.at(-1) ?? null;
  }

  // `origin` is the stand-in's own address as the request named it (where the recording is served).
  async upload(req: http.IncomingMessage, res: http.ServerResponse, headers: Record<string, string>, origin = ""): Promise<void> {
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
      completedAt: null,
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
    const read = await readUpload(req, record, this.deps.uploadDir);
    if ("status" in read) return answer(seen, (record.status = read.status), errorBody(read.message));
    if (fault) {
      record.status = fault.status ?? 500;
      return answer(seen, record.status, fault.body ?? errorBody(fault.messages?.[0] ?? "Scripted failure"));
    }
    const meeting = this.addMeeting(who.user, t.org, t.project, `upload-${record.id}`, record.title ?? record.file!.name, "upload");
    const found = this.transcribe(who.user, t.org, t.project, record, read.bytes);
    const world = this.deps.worldOf(who.user);
    const project = world.organizations.find((x) => x.name === t.org)?.projects.find((p) => p.name === t.project);
    if (project) {
      // The project's first meetings are seeded before this one joins them.
      meetingsOf(project, meetingContextOf(world, origin));
      recordUploadedMeeting(project, meeting.id, meeting.title, { status: "processing", startTime: found.startedAt, endTime: null });
    }
    const served = `${meeting.id}${extensionOf(record.file!.name) || ".wav"}`;
    this.keepRecording(served, read.bytes, record.file!.type || "application/octet-stream");
    record.meetingId = meeting.id;
    record.status = 200;
    this.deps.log(`upload ${record.id}: ${record.file!.name} (${record.file!.size} bytes) made meeting ${meeting.id} for ${who.user}`);
    // The transcription takes a moment; then the meeting is complete with its recording and lines.
    const done = setTimeout(() => {
      const m = project ? meetingsOf(project).get(meeting.id) : undefined;
      record.completedAt = Date.now();
      if (!m) return;
      Object.assign(m, {
        status: "completed",
        endTime: found.startedAt + Math.round(found.seconds * 1000),
        duration: Math.round(found.seconds),
        recordingUrl: `${origin}/content/recordings/${served}`,
        transcript: transcriptOf(found.utterances),
        updatedAt: Date.now(),
      });
      this.deps.log(`upload ${record.id}: meeting ${meeting.id} completed with ${found.utterances.length} lines`);
    }, this.deps.batchMs ?? BATCH_MS);
    done.unref();
    answer(seen, 200, {
      meeting_id: meeting.id,
      utterance_count: found.utterances.length,
      duration_s: Math.round(found.seconds * 10) / 10,
      title: meeting.title,
      createdAt: meeting.createdAt,
    });
  }

  // The lines of the stream this recording came from, or the script's over the file's length.
  private transcribe(user: string, org: string, project: string, record: UploadRecord, bytes: Buffer): { utterances: Utterance[]; seconds: number; startedAt: number } {
    const stream = this.streamOf(user, org, project, record.at);
    const heard = stream ? utterancesFromStream(stream.sent) : [];
    const length = wavSeconds(bytes);
    if (stream && heard.length > 0) {
      this.claimed.add(stream.id);
      const last = Math.max(...heard.map((u) => u.end));
      return { utterances: heard, seconds: Math.max(length ?? 0, last), startedAt: stream.at };
    }
    const script = this.scripts.get(user) ?? this.fallbackScript;
    // Without a length, as long as the stream would have taken to say the lines.
    const seconds = length ?? (script.transcript.length * script.every) / 10;
    return { utterances: utterancesFromScript(script.transcript, seconds), seconds, startedAt: record.at };
  }

  private keepRecording(name: string, bytes: Buffer, type: string): void {
    this.recordings.set(name, { bytes, type });
    while (this.recordings.size > KEPT_RECORDINGS) this.recordings.delete(this.recordings.keys().next().value!);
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
    if (!user) {
      this.claimed.clear();
      this.recordings.clear();
    }
    if (user) this.scripts.delete(user);
    else {
      this.scripts.clear();
      this.fallbackScript = defaultScript();
    }
  }
}
