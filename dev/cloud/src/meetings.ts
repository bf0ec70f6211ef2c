// A project's meetings as far as the desktop application writes them: the meeting a batch upload
// makes, and the attribute writes (notes, title) made to a meeting afterwards. A meeting the
// stand-in never made (one the speech service announced) is created by its first write.

import type { Json } from "./world.js";
import type { Answer } from "./routes.js";

// Per project record (each user's account has records of its own).
const byProject = new WeakMap<Json, Map<string, Json>>();
let next = 1;

function meetingsOf(project: Json): Map<string, Json> {
  let all = byProject.get(project);
  if (!all) byProject.set(project, (all = new Map()));
  return all;
}

// A form member of a multipart body read as text (the file part is not looked at).
function formField(body: unknown, name: string): string | null {
  if (typeof body !== "string") return null;
  const m = new RegExp(`name="${name}"\\r\\n\\r\\n([^\\r]*)\\r\\n`).exec(body);
  return m ? m[1]! : null;
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

// `rest` is what follows /v1/<org>/projects/<project>/.
export function meetingRoute(project: Json, method: string, rest: string[], body: unknown): Answer | null {
  const meetings = meetingsOf(project);
  const [a, b] = rest;
  if (a === "stt" && b === "transcribe" && rest.length === 2 && method === "POST") {
    const id = `upload-${next++}`;
    meetings.set(id, { id, title: formField(body, "title") ?? "", notes: [], status: "recorded" });
    return { status: 200, body: { meeting_id: id, utterance_count: 0, duration_s: 0 } };
  }
  if (a === "meetings" && b !== undefined && rest.length === 2) {
    const meeting = meetings.get(b);
    if (method === "GET") return meeting ? { status: 200, body: { meeting } } : null;
    if (method === "PUT") {
      if (!isObject(body) || !isObject(body.attributesValues)) {
        return { status: 400, body: { errors: [{ message: "attributesValues is required" }] } };
      }
      const changed = { ...(meeting ?? { id: b, title: "", notes: [] }), ...body.attributesValues, id: b };
      meetings.set(b, changed);
      return { status: 200, body: { meeting: changed } };
    }
  }
  return null;
}
