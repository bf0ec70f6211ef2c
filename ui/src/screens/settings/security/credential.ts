// Passkey registration apart from the page: the start answer's check, the creation options, and
// the completion body, written as the cloud reads them (base64url without padding).

import type { PasskeyStart } from "../../../api/security";

export const MALFORMED_START = "[use-passkeys] malformed passkey registration start response";
export const CEREMONY_CANCELLED = "[use-passkeys] passkey ceremony was cancelled";
export const PASSKEY_TIMEOUT_MS = 60_000;

// ECDSA with SHA-256 first, then RSASSA-PKCS1-v1_5 with SHA-256 for authenticators without it.
export const PASSKEY_ALGORITHMS = [-7, -257] as const;

// The program's own web view offers no public-key credentials; a browser page does.
export function passkeysSupported(w: { PublicKeyCredential?: unknown; navigator?: { credentials?: { create?: unknown } } } = globalThis): boolean {
  return typeof w.PublicKeyCredential !== "undefined" && typeof w.navigator?.credentials?.create === "function";
}

export function parseStart(answer: unknown): PasskeyStart {
  const a = (answer ?? {}) as Record<string, unknown>;
  const fields = ["challenge", "rpId", "rpName", "userId", "userName"] as const;
  if (answer === null || typeof answer !== "object" || fields.some((f) => typeof a[f] !== "string")) throw new Error(MALFORMED_START);
  return Object.fromEntries(fields.map((f) => [f, a[f]])) as unknown as PasskeyStart;
}

export function fromBase64Url(text: string): Uint8Array<ArrayBuffer> {
  const b64 = text.replace(/-/g, "+").replace(/_/g, "/");
  const binary = atob(b64 + "=".repeat((4 - (b64.length % 4)) % 4));
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

export function toBase64Url(bytes: ArrayBuffer | ArrayBufferView): string {
  const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let binary = "";
  for (const b of view) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function creationOptions(start: PasskeyStart): PublicKeyCredentialCreationOptions {
  return {
    challenge: fromBase64Url(start.challenge),
    rp: { id: start.rpId, name: start.rpName },
    user: { id: fromBase64Url(start.userId), name: start.userName, displayName: start.userName },
    pubKeyCredParams: PASSKEY_ALGORITHMS.map((alg) => ({ type: "public-key" as const, alg })),
    timeout: PASSKEY_TIMEOUT_MS,
    attestation: "none",
  };
}

export interface CreatedCredential {
  id: string;
  rawId: ArrayBuffer;
  response: { attestationObject: ArrayBuffer; clientDataJSON: ArrayBuffer };
}

export function completionBody(credential: CreatedCredential) {
  return {
    id: credential.id,
    rawId: toBase64Url(credential.rawId),
    type: "public-key",
    response: {
      attestationObject: toBase64Url(credential.response.attestationObject),
      clientDataJSON: toBase64Url(credential.response.clientDataJSON),
    },
  };
}

// The whole ceremony: start, create, complete. `create` is the page's credential creation.
export async function registerPasskey(
  name: string,
  calls: {
    start(name: string): Promise<unknown>;
    create(options: CredentialCreationOptions): Promise<Credential | null>;
    complete(body: ReturnType<typeof completionBody>): Promise<unknown>;
  },
): Promise<void> {
  const start = parseStart(await calls.start(name));
  const credential = (await calls.create({ publicKey: creationOptions(start) })) as unknown as CreatedCredential | null;
  if (!credential) throw new Error(CEREMONY_CANCELLED);
  await calls.complete(completionBody(credential));
}
