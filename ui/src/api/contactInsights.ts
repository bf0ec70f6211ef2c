// What the cloud has learnt about one contact, read from answers whose shapes are not fixed: the
// most triggered events and most visited pages as ranked lists, the event overview as figures,
// and the generated summary as text. Pure: no I/O, no React.

import { at, firstText, isRec, listUnder, type Rec } from "./crmValues";

export interface RankedItem {
  name: string;
  // How often; none when the entry gave no number.
  count: number | null;
}

const LIST_NAMES = ["events", "pages", "items", "results", "data"];
const NAME_MEMBERS = ["eventName", "event", "name", "title", "pageTitle", "url", "page", "path"];
const COUNT_MEMBERS = ["count", "total", "occurrences", "views", "visits", "value"];

// A bare list, one under a usual name, or the first list inside `_embedded`.
const entries = (data: unknown): unknown[] => listUnder(data, LIST_NAMES);

function countIn(r: Rec): number | null {
  for (const k of COUNT_MEMBERS) {
    const n = typeof r[k] === "number" ? (r[k] as number) : typeof r[k] === "string" && r[k] !== "" ? Number(r[k]) : NaN;
    if (Number.isFinite(n)) return n;
  }
  return null;
}

// Entries without a name, or that are not objects, are passed to `skipped` and left out; the
// order is the cloud's (it was asked for the most first).
export function rankedItems(data: unknown, skipped?: (entry: unknown) => void): RankedItem[] {
  return entries(data).flatMap((e) => {
    const name = isRec(e) ? firstText(...NAME_MEMBERS.map((k) => e[k])) : typeof e === "string" ? e.trim() : "";
    if (!name) {
      skipped?.(e);
      return [];
    }
    return [{ name, count: isRec(e) ? countIn(e) : null }];
  });
}

export interface Figure {
  // The member's name as the cloud gave it ("totalEvents"); the screen words the known ones.
  key: string;
  value: string;
}

// The overview's own members that read as a number or a text, in the order given.
export function overviewFigures(data: unknown): Figure[] {
  const r = isRec(at(data, "overview")) ? (at(data, "overview") as Rec) : data;
  if (!isRec(r)) return [];
  return Object.entries(r).flatMap(([key, v]) =>
    (typeof v === "number" && Number.isFinite(v)) || (typeof v === "string" && v.trim() !== "") ? [{ key, value: String(v).trim() }] : [],
  );
}

// The summary as text: the answer itself, or its `summary`, `text`, `content` or `message`.
export function summaryText(data: unknown): string {
  if (typeof data === "string") return data.trim();
  return firstText(at(data, "summary"), at(data, "text"), at(data, "content"), at(data, "message"), at(at(data, "data"), "summary"));
}
