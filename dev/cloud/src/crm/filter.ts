// The filter operators the lists accept: {$and: [...]} of {field: {$eq | $since | $before: v}}.

import type { Json } from "../world.js";

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

export type Read = (record: Json, field: string) => unknown;

export function matches(filter: unknown, record: Json, read: Read): boolean {
  if (!isObject(filter)) return true;
  return Object.entries(filter).every(([field, cond]) => {
    if (field === "$and") return Array.isArray(cond) && cond.every((c) => matches(c, record, read));
    if (field === "$or") return Array.isArray(cond) && cond.some((c) => matches(c, record, read));
    if (!isObject(cond)) return read(record, field) === cond;
    const v = read(record, field);
    return Object.entries(cond).every(([op, want]) => {
      switch (op) {
        case "$eq":
          return String(v) === String(want);
        case "$ne":
          return String(v) !== String(want);
        case "$since":
          return typeof v === "number" && v >= Number(want);
        case "$before":
          return typeof v === "number" && v < Number(want);
        default:
          return false;
      }
    });
  });
}
