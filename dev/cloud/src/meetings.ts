// A project's meetings as far as the desktop application writes them: the meeting a batch upload
// makes, and the attribute writes (notes, title) made to a meeting afterwards. A meeting the
// stand-in never made (one the speech service announced) is created by its first write.

import type { Json } from "./world.js";
import type { Answer } from "./routes.js";

// Per project record (each user's account has records of its own).
const byProject = new WeakMap<Json, Map<string, Json>>();

function meetingsOf(project: Json): Map<string, Json> {
  let all = byProject.get(project);
  if (!all) byProject.set(project, (all = new Map()));
  return all;
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

// The meeting a batch upload made, so that the writes the page makes to it afterwards find it.
export function recordUploadedMeeting(project: Json, id: string, title: string): void {
  meetingsOf(project).set(id, { id, title, notes: [], status: "recorded" });
}

// `rest` is what follows /v1/<org>/projects/<project>/.
export function meetingRoute(project: Json, method: string, rest: string[], body: unknown): Answer | null {
  const meetings = meetingsOf(project);
  const [a, b] = rest;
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
