// The project's meeting settings as the Meetings tab reads them, and what one change writes.

export type Retention = { value: number; unit: "Days" } | null;

export interface MeetingSettings {
  language: string;
  autoJoinType: string | undefined;
  ignoreRules: string[];
  joinRules: string[];
  recording: string;
  retention: Retention;
  recapVisibility: string;
  guestAccessToPublicMeetings: boolean;
  notesSending: string;
  chatInteraction: boolean;
  sendKeyTakeawaysInChat: boolean;
  sendActionItemsBeforeEnd: boolean;
  industry: string;
  vocabulary: string[];
  userCreation: string;
  accountCreation: string;
}

export const LANGUAGES = ["en", "es", "fr", "de", "pt", "ja", "zh", "ko", "it", "nl"] as const;
export const AUTO_JOIN_SCOPES = ["all", "owned", "internal", "external", "team"] as const;
export const RECORDING = ["quality_1080", "quality_720", "audio"] as const;
export const RETENTION_DAYS = [7, 30, 90] as const;
export const RECAP_VISIBILITY = ["me", "participants", "team", "participants_and_team", "team_and_link", "public"] as const;
export const NOTES_SENDING = ["me", "participants", "team"] as const;
export const INDUSTRIES = [
  "sales", "recruiting", "consulting", "venture_capital", "user_interviews", "management", "customer_success",
  "product_engineering", "operations", "education", "media", "healthcare", "other",
] as const;
export const CREATION_MODES = ["disabled", "selective", "always"] as const;

const strings = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
const oneOf = <T extends string>(v: unknown, choices: readonly T[], fallback: T): T => ((choices as readonly unknown[]).includes(v) ? (v as T) : fallback);
const bool = (v: unknown) => v === true;

export const DEFAULT_RETENTION_DAYS = 30;

function retentionOf(v: unknown): Retention {
  if (v === null || typeof v !== "object") return null;
  const value = Number((v as { value?: unknown }).value);
  return Number.isFinite(value) && value > 0 ? { value, unit: "Days" } : null;
}

export function readMeetingSettings(raw: unknown): MeetingSettings {
  const m = (raw !== null && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  const language = typeof m.language === "string" ? m.language : typeof (m.language as { language?: unknown })?.language === "string" ? (m.language as { language: string }).language : "en";
  return {
    language,
    autoJoinType: typeof m.autoJoinType === "string" && m.autoJoinType ? m.autoJoinType : undefined,
    ignoreRules: strings(m.ignoreRules),
    joinRules: strings(m.joinRules),
    recording: oneOf(m.recording, RECORDING, "quality_720"),
    retention: retentionOf(m.retention),
    recapVisibility: oneOf(m.recapVisibility, RECAP_VISIBILITY, "participants"),
    guestAccessToPublicMeetings: bool(m.guestAccessToPublicMeetings),
    notesSending: oneOf(m.notesSending, NOTES_SENDING, "participants"),
    chatInteraction: bool(m.chatInteraction),
    sendKeyTakeawaysInChat: bool(m.sendKeyTakeawaysInChat),
    sendActionItemsBeforeEnd: bool(m.sendActionItemsBeforeEnd),
    industry: oneOf(m.industry, INDUSTRIES, "other"),
    vocabulary: strings(m.vocabulary),
    userCreation: oneOf(m.userCreation, CREATION_MODES, "disabled"),
    accountCreation: oneOf(m.accountCreation, CREATION_MODES, "disabled"),
  };
}

// One change of the tab. The form remembers the last chosen auto-join scope and retention period,
// so turning either off and on again restores it.
export type MeetingChange =
  | { kind: "autoJoin"; on: boolean; scope: string }
  | { kind: "autoDelete"; on: boolean; days: number }
  | { kind: "retention"; days: number }
  | { kind: "chatInteraction"; on: boolean }
  | { kind: "set"; field: Exclude<keyof MeetingSettings, "autoJoinType" | "retention" | "chatInteraction">; value: unknown }
  | { kind: "scope"; scope: string };

// What turning auto-join or auto-delete on again restores: the last scope and period the record
// held or the user chose.
export interface LastChoices {
  scope: string;
  days: number;
}
export const FIRST_CHOICES: LastChoices = { scope: "all", days: DEFAULT_RETENTION_DAYS };

export function lastChoices(last: LastChoices, from: MeetingSettings | MeetingChange): LastChoices {
  if (!("kind" in from)) return { scope: from.autoJoinType ?? last.scope, days: from.retention?.value ?? last.days };
  if (from.kind === "scope") return { ...last, scope: from.scope };
  if (from.kind === "retention") return { ...last, days: from.days };
  return last;
}

// Only the members the change touches; `undefined` means "remove the member".
export function changedMembers(change: MeetingChange): Record<string, unknown> {
  switch (change.kind) {
    case "autoJoin":
      return { autoJoinType: change.on ? change.scope : undefined };
    case "scope":
      return { autoJoinType: change.scope };
    case "autoDelete":
      return { retention: change.on ? { value: change.days, unit: "Days" } : null };
    case "retention":
      return { retention: { value: change.days, unit: "Days" } };
    case "chatInteraction":
      return change.on ? { chatInteraction: true } : { chatInteraction: false, voiceInteraction: false };
    case "set":
      return { [change.field]: change.value };
  }
}

// The whole record with `meetingSettings` merged with the changed members only.
export function mergeMeetingSettings<R extends Record<string, unknown>>(record: R, changed: Record<string, unknown>): R {
  const before = (record.meetingSettings !== null && typeof record.meetingSettings === "object" ? record.meetingSettings : {}) as Record<string, unknown>;
  const merged: Record<string, unknown> = { ...before };
  for (const [k, v] of Object.entries(changed)) {
    if (v === undefined) delete merged[k];
    else merged[k] = v;
  }
  return { ...record, meetingSettings: merged };
}

export function mergeCompanySettings<R extends Record<string, unknown>>(record: R, changed: Record<string, unknown>): R {
  const before = (record.companySettings !== null && typeof record.companySettings === "object" ? record.companySettings : {}) as Record<string, unknown>;
  return { ...record, companySettings: { ...before, ...changed } };
}

// A keyword list's addition: as typed, unless empty or already there exactly.
export const addKeyword = (list: readonly string[], text: string): string[] => (text === "" || text.trim() === "" || list.includes(text) ? [...list] : [...list, text]);

// A domain's addition: trimmed, unless empty or listed already in any letter case.
export function addDomain(list: readonly string[], text: string): string[] | null {
  const d = text.trim();
  if (!d || list.some((x) => x.toLowerCase() === d.toLowerCase())) return null;
  return [...list, d];
}
