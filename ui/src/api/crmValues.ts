// How the CRM families' loosely shaped cloud records are read: every attribute may come bare, as
// {value}, as {name} or as a list, and a list answer may sit under one of several names. Nothing
// here throws on a shape it does not know; it reads as nothing.

import { cloudList, cloudTotal } from "./cloudList";

export type Rec = Record<string, unknown>;

export const isRec = (v: unknown): v is Rec => v !== null && typeof v === "object" && !Array.isArray(v);

// An attribute as text: a text as is, a number or boolean as its text, a list's elements joined
// with ", ", an object through `value`, else `name`, `label` or `title`.
// Nesting deeper than any record the cloud means reads as nothing, so that a value nested
// thousands deep cannot overflow the stack.
export const MAX_VALUE_DEPTH = 16;

export function textOf(v: unknown): string {
  return textAt(v, 0);
}

function textAt(v: unknown, depth: number): string {
  if (v === null || v === undefined) return "";
  if (typeof v === "string") return v;
  if (typeof v === "number" || typeof v === "boolean") return String(v);
  if (depth >= MAX_VALUE_DEPTH) return "";
  if (Array.isArray(v)) return v.map((e) => textAt(e, depth + 1)).filter((s) => s !== "").join(", ");
  if (isRec(v)) {
    for (const k of ["value", "name", "label", "title"]) {
      const t = textAt(v[k], depth + 1);
      if (t !== "") return t;
    }
  }
  return "";
}

// The first source that reads as non-empty text (after trimming), else "".
export function firstText(...sources: unknown[]): string {
  for (const s of sources) {
    const t = textOf(s).trim();
    if (t !== "") return t;
  }
  return "";
}

// A member of a record that may be missing or not an object.
export const at = (r: unknown, key: string): unknown => (isRec(r) ? r[key] : undefined);

// "[12]", "12", 12 → 12; anything else 0.
export function countOf(v: unknown): number {
  const n = Number(textOf(v).replace(/^\s*\[|\]\s*$/g, "").trim());
  return Number.isFinite(n) && textOf(v).trim() !== "" ? n : 0;
}

// "$12,500.50" → 12500.5: everything but digits and "." dropped; 0 when nothing is left.
export function moneyOf(v: unknown): number {
  const n = Number(textOf(v).replace(/[^\d.]/g, ""));
  return Number.isFinite(n) ? n : 0;
}

// The first list under one of the names (an object's values count as a list), else the first
// inside `_embedded`.
export const listUnder = (data: unknown, names: readonly string[]): unknown[] => cloudList(data, names);

export const totalOf = cloudTotal;

// Entries that are not objects are dropped, and the first such drop of each kind is reported once
// a page, never thrown into a render.
const reportedKinds = new Set<string>();
export function objectsOnly(list: readonly unknown[], kind: string, report: (kind: string, sample: unknown) => void): Rec[] {
  const out: Rec[] = [];
  for (const e of list) {
    if (isRec(e)) out.push(e);
    else if (!reportedKinds.has(kind)) {
      reportedKinds.add(kind);
      report(kind, e);
    }
  }
  return out;
}
export const forgetReportedKinds = () => reportedKinds.clear();

// Whether there is another page: while loaded < total, or with no total while the last page was full.
export function hasNextPage(loaded: number, total: number, lastPageSize: number, perPage: number): boolean {
  return total > 0 ? loaded < total : lastPageSize >= perPage;
}
