// The detail tabs' readers: summary blocks, preparation cards, and the notes list's rules.

import { htmlToText, parseDate } from "../../lib/format";
import type { MeetingNote, MeetingRecord, SummaryElement, SummarySection } from "./record";

export const DETAIL_TABS = ["notes", "prep", "summary", "transcript", "ask"] as const;
export type DetailTab = (typeof DETAIL_TABS)[number];
export const RENAME_SETTLE_MS = 1500;

// "mm:ss", with the hours in front when there are any.
export function timelineTime(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const mm = String(Math.floor((s % 3600) / 60)).padStart(2, "0");
  const ss = String(s % 60).padStart(2, "0");
  return h > 0 ? `${h}:${mm}:${ss}` : `${mm}:${ss}`;
}

export type SummaryBlock =
  | { kind: "timeline"; key: string; title: string; items: { time: string; title: string; description: string }[] }
  | { kind: "lines"; key: string; title: string; lines: string[] };

const elementLines = (e: SummaryElement): string[] => [e.content, ...e.subContent.flatMap(elementLines)].filter((l) => l.trim() !== "");

// Categories in the answer's order with "general" first; empty sections are left out.
export function summaryBlocks(m: Pick<MeetingRecord, "summaryStructured">): SummaryBlock[] | null {
  const s = m.summaryStructured;
  if (!s) return null;
  if (s.summaryValue) {
    const categories = Object.keys(s.summaryValue).sort((a, b) => (a === "general" ? -1 : b === "general" ? 1 : 0));
    return categories.flatMap((c) =>
      (s.summaryValue![c] ?? [])
        .filter((sec: SummarySection) => sec.elements.length > 0 || sec.description.trim() !== "")
        .map((sec, i): SummaryBlock => {
          const key = `${c}:${i}`;
          if (sec.title.trim().toLowerCase() === "meeting purpose") {
            return { kind: "lines", key, title: sec.title, lines: [sec.description, ...sec.elements.flatMap(elementLines)].filter((l) => l.trim() !== "") };
          }
          return {
            kind: "timeline",
            key,
            title: sec.title,
            items: sec.elements.map((e) => ({ time: timelineTime(e.start), title: e.content, description: e.subContent.map((x) => x.content).join("\n") })),
          };
        }),
    );
  }
  if (s.summaries) {
    const { sections, value } = s.summaries.general;
    return sections
      .map((sec, i): SummaryBlock => ({ kind: "lines", key: `general:${i}`, title: sec.title, lines: htmlLines(value[sec.title] ?? "") }))
      .filter((b) => b.kind === "lines" && b.lines.length > 0);
  }
  return null;
}

// HTML as text lines, read as text: nothing of it is ever parsed into the page.
export function htmlLines(html: string): string[] {
  return htmlToText(html.replace(/<\/li\s*>/gi, "\n"))
    .split("\n")
    .map((l) => l.trim())
    .filter((l) => l !== "");
}

export const participantName = (p: { name: string | null; email: string }) => p.name || p.email.split("@")[0] || "";

// Tasks and activity of every preparation account; activity newest first, at most ten.
export function prepTasks(m: Pick<MeetingRecord, "prep">) {
  return Object.values(m.prep?.accounts ?? {}).flatMap((a) => a.tasks);
}
export function prepDeals(m: Pick<MeetingRecord, "prep">) {
  return Object.values(m.prep?.accounts ?? {}).flatMap((a) => a.deals.map((d) => ({ account: a.name, deal: d })));
}
export function prepActivity(m: Pick<MeetingRecord, "prep">) {
  const when = (a: Record<string, unknown>) => parseDate(a.timestamp as string | number | undefined)?.getTime() ?? 0;
  return Object.values(m.prep?.accounts ?? {})
    .flatMap((a) => a.activity)
    .sort((a, b) => when(b) - when(a))
    .slice(0, 10);
}

// Notes being edited carry a local key; the written list has no keys.
export interface EditableNote extends MeetingNote {
  key: number;
}
export const notesToWrite = (notes: readonly EditableNote[]): MeetingNote[] =>
  notes.map((n) => ({ type: n.type, start: n.start ?? 0, text: n.text }));

// Two note lists with the same content: a refetch bringing them keeps the note being typed.
export const sameNotes = (a: readonly MeetingNote[], b: readonly MeetingNote[]) =>
  a.length === b.length && a.every((n, i) => n.type === b[i]!.type && n.start === b[i]!.start && n.text === b[i]!.text);
