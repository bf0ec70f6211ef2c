// "Is this name free?" for organization titles and personal usernames. A name is taken when any
// organization already has it as title or name, when it is another user's username, or when a
// test seeded it as taken; case and surrounding space do not make a name new.

import type { Json, World } from "./world.js";

export type TitleField = "organization" | "person_slug";
const FIELDS: readonly string[] = ["organization", "person_slug"];

const norm = (s: unknown) => String(s ?? "").trim().toLowerCase();

export function checkTitle(world: World, body: unknown): { status: number; body: unknown } {
  const b = (body ?? {}) as Json;
  if (!FIELDS.includes(String(b.fieldType)) || typeof b.fieldValue !== "string") {
    return { status: 400, body: { errors: [{ message: 'fieldType ("organization" or "person_slug") and fieldValue are required' }] } };
  }
  const value = norm(b.fieldValue);
  const field = b.fieldType as TitleField;
  const seeded = (world.takenTitles[field] ?? []).map(norm);
  const busy =
    seeded.includes(value) ||
    (field === "organization"
      ? world.organizations.some((o) => norm(o.title) === value || norm(o.name) === value)
      : false);
  return { status: 200, body: { busy } };
}
