// Member names whose values never leave the page: what people said or wrote, and credentials.
const SENSITIVE = [
  "transcript", "note", "content", "goals", "text", "summary", "chunk", "body", "draft",
  "jwt", "token", "refreshtoken", "accesstoken", "apikey", "openaikey", "anthropickey",
  "deepgramkey", "grokkey", "authorization", "secret", "password", "credential",
  // Second-factor enrolment and passkey registration.
  "recovery", "barcode", "otpauth", "attestation", "clientdatajson",
];

// Sign-in and second-factor codes, matched by the whole name: as parts of names they are too
// common ("statusCode", "footprint") to strip by.
const SENSITIVE_NAMES = ["code", "codes", "otp", "totp", "mfacode", "recoverycodes", "backupcodes", "passcode", "pin"];

export const STRIPPED = "[stripped]";

const sensitive = (name: string) => {
  const lower = name.toLowerCase();
  return SENSITIVE_NAMES.includes(lower) || SENSITIVE.some((s) => lower.includes(s));
};

// The chat socket's address carries the cloud token in its query, because the peer reads it
// there: wherever such an address turns up in a text, its value is cut out.
const TOKEN_IN_QUERY = /(access[-_]token=)[^&#\s"'<>]*/gi;
// An authenticator-app address carries the second factor's secret: the address is kept (it says
// what the text was about), its secret is not.
const OTPAUTH_SECRET = /(otpauth:\/\/[^\s"'<>]*?[?&]secret=)[^&#\s"'<>]*/gi;

export function redactSecrets(text: string): string {
  return text.replace(TOKEN_IN_QUERY, `$1${STRIPPED}`).replace(OTPAUTH_SECRET, `$1${STRIPPED}`);
}

// A copy with every text redacted and nothing else touched, for local logs that keep their members.
export function redactSecretsDeep<T>(value: T, seen: WeakSet<object> = new WeakSet()): T {
  if (typeof value === "string") return redactSecrets(value) as T;
  if (value === null || typeof value !== "object") return value;
  if (seen.has(value as object)) return "[circular]" as T;
  seen.add(value as object);
  if (Array.isArray(value)) return value.map((v) => redactSecretsDeep(v, seen)) as T;
  return Object.fromEntries(Object.entries(value as Record<string, unknown>).map(([k, v]) => [k, redactSecretsDeep(v, seen)])) as T;
}

// A scrubbed copy; the input is left as it was. Cycles are cut rather than followed.
export function scrub<T>(value: T, seen: WeakSet<object> = new WeakSet()): T {
  if (typeof value === "string") return redactSecrets(value) as T;
  if (value === null || typeof value !== "object") return value;
  if (seen.has(value as object)) return "[circular]" as T;
  seen.add(value as object);
  if (Array.isArray(value)) return value.map((v) => scrub(v, seen)) as T;
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(value as Record<string, unknown>)) {
    out[k] = sensitive(k) ? STRIPPED : scrub(v, seen);
  }
  return out as T;
}

const BEARER = /\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+/g;
const JWT = /\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*/g;
// name=value, name: value and "name": "value", for the names stripped from objects.
// A value may be a whole authorization header ("Bearer …").
const NAMED = /(["']?)([A-Za-z_][\w.-]*)\1(\s*[:=]\s*)(["']?)((?:(?:Bearer|Basic)\s+)?[^"'\s,;&}]*)\4/g;

// Free text (a log) with the same secrets taken out: bearer headers, signed tokens, and the values
// of sensitive names.
export function scrubText(text: string): string {
  return redactSecrets(text)
    .replace(BEARER, (_m, scheme: string) => `${scheme} ${STRIPPED}`)
    .replace(JWT, STRIPPED)
    .replace(NAMED, (m, q: string, name: string, sep: string, vq: string) => (sensitive(name) ? `${q}${name}${q}${sep}${vq}${STRIPPED}${vq}` : m));
}
