// The one way a cloud list answer is read. The cloud sends a list bare or as the first list inside
// `_embedded`; some families also put it under a name of their own (`meetings`, `members`, …),
// where it may be an object of records by id. Anything else reads as an empty list: a shape this
// does not know never throws into a screen.

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => v !== null && typeof v === "object" && !Array.isArray(v);

// `names` are the family's own members, tried in order before `_embedded`.
export function cloudList(data: unknown, names: readonly string[] = []): unknown[] {
  if (Array.isArray(data)) return data;
  if (!isRec(data)) return [];
  for (const n of names) {
    const v = data[n];
    if (Array.isArray(v)) return v;
    if (isRec(v)) return Object.values(v);
  }
  const embedded = data._embedded;
  if (isRec(embedded)) for (const v of Object.values(embedded)) if (Array.isArray(v)) return v;
  return [];
}

// The same list keeping only its entries that are records.
export const cloudRecords = (data: unknown, names: readonly string[] = []): Rec[] => cloudList(data, names).filter(isRec);

// The list's total as the cloud counts it (`total` or `totalCount`), 0 when it gives none.
export function cloudTotal(data: unknown): number {
  if (!isRec(data)) return 0;
  const t = Number(data.total ?? data.totalCount ?? 0);
  return Number.isFinite(t) && t > 0 ? t : 0;
}
