// Knowledge sources as the tab shows them: a crawled site's pages as one source, else one per entry.

import { cloudRecords } from "../../../api/cloudList";
import { isObject } from "../../../lib/isObject";

export type KnowledgeStatus = "active" | "uploaded" | "pending" | "running" | "failed";
export interface KnowledgeSource {
  id: string;
  name: string;
  // The number of pages of a crawled site; none for a single entry.
  pages: number | null;
  status: KnowledgeStatus;
  icon: "website" | "file" | "text";
  knowledgeIds: string[];
}

type Entry = Record<string, unknown>;
const STATUSES: readonly KnowledgeStatus[] = ["active", "uploaded", "pending", "running", "failed"];
const statusOf = (e: Entry): KnowledgeStatus => (STATUSES.includes(e.status as KnowledgeStatus) ? (e.status as KnowledgeStatus) : "uploaded");

function hostOf(url: string): string {
  try {
    return new URL(url).hostname || url;
  } catch {
    return url;
  }
}

function iconOf(e: Entry): KnowledgeSource["icon"] {
  const kind = String(e.type ?? e.sourceType ?? "").toLowerCase();
  if (kind.includes("page") || kind.includes("web") || kind.includes("url")) return "website";
  if (kind.includes("text") || String(e.name ?? "").endsWith(".txt")) return "text";
  return "file";
}

const single = (e: Entry): KnowledgeSource => ({
  id: String(e.id),
  name: typeof e.name === "string" && e.name ? e.name : String(e.url ?? e.id),
  pages: null,
  status: statusOf(e),
  icon: iconOf(e),
  knowledgeIds: [String(e.id)],
});

const entriesOf = (g: Entry): Entry[] => (Array.isArray(g.entries) ? g.entries : Array.isArray(g.knowledgeList) ? g.knowledgeList : []).filter(isObject);

// A group's status: running over pending over failed; active when every page is done.
function groupStatus(entries: readonly Entry[]): KnowledgeStatus {
  const s = entries.map(statusOf);
  for (const want of ["running", "pending", "failed"] as const) if (s.includes(want)) return want;
  return "active";
}

export function knowledgeSources(answer: unknown): KnowledgeSource[] {
  if (!isObject(answer)) return [];
  if (Array.isArray(answer.knowledgeGroups)) {
    return answer.knowledgeGroups.filter(isObject).flatMap((g) => {
      const entries = entriesOf(g);
      if (g.type !== "subdomain") return entries.map(single);
      const url = String(g.url ?? "");
      return [{ id: url, name: hostOf(url), pages: entries.length, status: groupStatus(entries), icon: "website" as const, knowledgeIds: entries.map((e) => String(e.id)) }];
    });
  }
  return cloudRecords(answer, ["knowledgeList"]).map(single);
}

export const snippetFileName = (title: string) => `${title.trim() || "snippet"}.txt`;
