// One speech-to-text stream as the service sees it: the hello, 100 ms stereo frames, control
// messages, keep-alive pings, the goodbye and the close. Everything the client sent is kept in the
// stream's record, with a note of every way it broke the protocol, for tests to read back.

import type { WebSocket } from "ws";
import { scheduled, type Json, type ScriptSettings } from "./script.js";

export const FRAME_BYTES = 6400;

export interface StreamRecord {
  id: number;
  at: number;
  user: string;
  org: string;
  project: string;
  // The request target as it arrived, and its query by name (a name may repeat).
  target: string;
  query: Record<string, string[]>;
  authorization: string | null;
  session: string | null;
  hello: Json | null;
  // Text messages after the hello other than the goodbye, in arrival order.
  controls: unknown[];
  frames: number;
  audioBytes: number;
  // Frames with any sound on the microphone (left) and on the system-audio (right) channel.
  soundFrames: { mic: number; loopback: number };
  pings: number;
  bye: boolean;
  closed: { code: number; reason: string } | null;
  // When the socket closed (ms since the epoch).
  endedAt: number | null;
  // What the stand-in sent, in order.
  sent: unknown[];
  // Every way the client broke the protocol; empty for a well-behaved client.
  errors: string[];
}

// Keys in ascending order at every level, as the client writes its messages.
function sortedText(v: unknown): string {
  if (Array.isArray(v)) return `[${v.map(sortedText).join(",")}]`;
  if (v !== null && typeof v === "object") {
    const o = v as Json;
    return `{${Object.keys(o).sort().map((k) => `${JSON.stringify(k)}:${sortedText(o[k])}`).join(",")}}`;
  }
  return JSON.stringify(v);
}

const HELLO_FORMAT = sortedText({ channel_map: ["mic", "loopback"], channels: 2, encoding: "linear16", interleaved: true, sample_rate: 16000 });
const HELLO_KEYS = ["format", "language", "model", "session_id", "speaker_count", "type"];

function helloErrors(text: string, hello: Json, session: string | null): string[] {
  const errors: string[] = [];
  if (sortedText(hello) !== text) errors.push("the hello is not compact JSON with its keys in ascending order");
  const keys = Object.keys(hello).sort();
  if (keys.join(",") !== HELLO_KEYS.join(",")) errors.push(`the hello has the members ${keys.join(",")}`);
  if (sortedText(hello.format) !== HELLO_FORMAT) errors.push(`the hello names the format ${sortedText(hello.format)}`);
  if (hello.session_id !== session) errors.push("the hello's session id is not the one of the request header");
  for (const k of ["language", "model"]) if (hello[k] !== null && typeof hello[k] !== "string") errors.push(`the hello's ${k} is not text or null`);
  if (hello.speaker_count !== null && !Number.isInteger(hello.speaker_count)) errors.push("the hello's speaker_count is not a number or null");
  return errors;
}

function hasSound(frame: Buffer, channel: 0 | 1): boolean {
  for (let i = channel * 2; i + 1 < frame.length; i += 4) if (frame.readInt16LE(i) !== 0) return true;
  return false;
}

// Speaks the script on an accepted socket and fills `record` as the client talks.
export function serveStream(ws: WebSocket, record: StreamRecord, script: ScriptSettings, log: (line: string) => void): void {
  const due = scheduled(script);
  let next = 0;
  const send = (message: unknown) => {
    if (ws.readyState !== ws.OPEN) return;
    record.sent.push(message);
    ws.send(JSON.stringify(message));
  };
  const sendDue = () => {
    while (next < due.length && due[next]!.afterFrames <= record.frames) send(due[next++]!.message);
  };

  ws.on("ping", () => record.pings++);
  ws.on("message", (data, isBinary) => {
    const bytes = Array.isArray(data) ? Buffer.concat(data) : Buffer.from(data as ArrayBuffer);
    if (record.bye) record.errors.push("a message after the goodbye");
    if (isBinary) {
      if (!record.hello) record.errors.push("audio before the hello");
      if (bytes.length !== FRAME_BYTES) record.errors.push(`a frame of ${bytes.length} bytes`);
      record.frames++;
      record.audioBytes += bytes.length;
      if (hasSound(bytes, 0)) record.soundFrames.mic++;
      if (hasSound(bytes, 1)) record.soundFrames.loopback++;
      if (record.hello) sendDue();
      return;
    }
    const text = bytes.toString("utf8");
    let message: unknown;
    try {
      message = JSON.parse(text);
    } catch {
      record.errors.push(`text that is not JSON: ${text.slice(0, 200)}`);
      return;
    }
    const type = message !== null && typeof message === "object" ? (message as Json).type : undefined;
    if (!record.hello) {
      if (type !== "hello") {
        record.errors.push(`the first message is not the hello: ${text.slice(0, 200)}`);
        return;
      }
      record.hello = message as Json;
      record.errors.push(...helloErrors(text, record.hello, record.session));
      sendDue();
      return;
    }
    if (type === "hello") record.errors.push("a second hello");
    else if (type === "bye") record.bye = true;
    else record.controls.push(message);
  });
  ws.on("close", (code, reason) => {
    record.closed = { code, reason: reason.toString("utf8") };
    record.endedAt = Date.now();
    if (!record.bye) record.errors.push("closed without the goodbye");
    log(`stream ${record.id} closed after ${record.frames} frames (${record.soundFrames.mic} with microphone sound)`);
  });
  ws.on("error", (e) => record.errors.push(`socket error: ${e.message}`));
}
