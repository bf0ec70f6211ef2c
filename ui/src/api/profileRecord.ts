// The profile answer (GET /v1/me) read once into typed values: a member of the wrong type reads as
// absent, so no screen meets a number where it takes a text. Members this reader does not name
// stay as they came, for the readers that own them (the regional formats, the stages).

import type { Me, NamedRef } from "./account";

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => v !== null && typeof v === "object" && !Array.isArray(v);

// The profile's answer is not a record (null, a list, a text): a failure the screens show, with
// their Retry, rather than a profile that never comes.
export class UnreadableProfile extends Error {
  constructor() {
    super("The profile answer is not a record");
    this.name = "UnreadableProfile";
  }
}

const textOrAbsent = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);
const idOrAbsent = (v: unknown): string | number | undefined =>
  typeof v === "string" || (typeof v === "number" && Number.isFinite(v)) ? v : undefined;

// An organization or project reference: one with a text name, its id a text or number; else none.
export function readNamedRef(v: unknown): NamedRef | null {
  if (!isRec(v) || typeof v.name !== "string" || v.name === "") return null;
  const { id, title, ...rest } = v;
  const ref: NamedRef = { ...rest, name: v.name };
  const readId = idOrAbsent(id);
  if (readId !== undefined) ref.id = readId;
  if (typeof title === "string") ref.title = title;
  return ref;
}

function readConfig(v: unknown): Me["config"] | undefined {
  if (!isRec(v)) return undefined;
  const { lastOrg, lastProject, ...rest } = v;
  const config: NonNullable<Me["config"]> = { ...rest };
  if (lastOrg !== undefined) config.lastOrg = readNamedRef(lastOrg);
  if (lastProject !== undefined) config.lastProject = readNamedRef(lastProject);
  return config;
}

export function readMe(data: unknown): Me {
  if (!isRec(data)) throw new UnreadableProfile();
  const { personId, emailId, name, picture, isOnBoarded, config, ...rest } = data;
  const me: Me = { ...rest };
  const id = idOrAbsent(personId);
  if (id !== undefined) me.personId = String(id);
  const email = textOrAbsent(emailId);
  if (email !== undefined) me.emailId = email;
  if (typeof name === "string" || name === null) me.name = name;
  if (typeof picture === "string" || picture === null) me.picture = picture;
  if (typeof isOnBoarded === "boolean") me.isOnBoarded = isOnBoarded;
  const readConfigValue = readConfig(config);
  if (readConfigValue) me.config = readConfigValue;
  return me;
}
