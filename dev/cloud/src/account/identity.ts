// The identity paths: the second factor by authenticator app, passkeys, sessions, sign-out,
// re-authentication by e-mailed code (printed to the log, as the e-mail would carry it) and the
// account's deletion. State per account, beside its world.

import { createHash, randomBytes, randomInt } from "node:crypto";
import type { Json, World } from "../world.js";
import { newSecret, totpMatches } from "./totp.js";

export interface Answer {
  status: number;
  body?: unknown;
}

export interface IdentityState {
  enrollments: { id: string; type: "totp"; verified: boolean; secret: string; createdAt: string }[];
  recoveryCode: string | null;
  passkeys: { id: string; name: string; device: string; lastUsedAt: string | null; credentialId: string }[];
  passkeyChallenge: { challenge: string; name: string } | null;
  sessions: { id: string; deviceName: string; lastActiveAt: string | null; ip: string; token: string | null }[];
  reauthCode: string | null;
  // What re-authentication answers as its type; a test switches it to see the page refuse.
  reauthType: string;
  reauthed: boolean;
  deleted: boolean;
}

export interface IdentityContext {
  world: World;
  user: string;
  token: string | null;
  revoke(token: string): void;
  // Every token this account holds that the stand-in knows of.
  tokensOf(user: string): string[];
  forget(user: string): void;
  log(line: string): void;
}

const states = new WeakMap<World, IdentityState>();
const b64url = (b: Buffer) => b.toString("base64url");

export function identityOf(world: World): IdentityState {
  let s = states.get(world);
  if (!s) {
    s = {
      enrollments: [],
      recoveryCode: null,
      passkeys: [],
      passkeyChallenge: null,
      sessions: [
        { id: "sess-phone", deviceName: "Safari on iPhone", lastActiveAt: new Date(Date.now() - 86_400_000).toISOString(), ip: "203.0.113.7", token: null },
        { id: "sess-old", deviceName: "Firefox on Windows", lastActiveAt: null, ip: "198.51.100.23", token: null },
      ],
      reauthCode: null,
      reauthType: "otp",
      reauthed: false,
      deleted: false,
    };
    states.set(world, s);
  }
  return s;
}

const ok = (body: unknown = {}): Answer => ({ status: 200, body });
const bad = (message: string, status = 400): Answer => ({ status, body: { errors: [{ message }] } });
const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

// The session of the token in use is the current one; it is made on first sight.
function sessionList(s: IdentityState, token: string | null) {
  if (token && !s.sessions.some((x) => x.token === token)) {
    s.sessions.unshift({ id: `sess-${createHash("sha256").update(token).digest("hex").slice(0, 10)}`, deviceName: "Corvane desktop", lastActiveAt: new Date().toISOString(), ip: "127.0.0.1", token });
  }
  // The current session is listed after the others: the page puts it first itself.
  const mine = s.sessions.filter((x) => x.token === token);
  const others = s.sessions.filter((x) => x.token !== token);
  return [...others, ...mine].map(({ id, deviceName, lastActiveAt, ip, token: t }) => ({ id, deviceName, lastActiveAt, ip, current: t !== null && t === token }));
}

function signOutEverywhere(ctx: IdentityContext, s: IdentityState): void {
  for (const t of new Set([...ctx.tokensOf(ctx.user), ...(ctx.token ? [ctx.token] : [])])) ctx.revoke(t);
  s.sessions = [];
}

export function identityRoute(ctx: IdentityContext, method: string, parts: string[], body: unknown): Answer | null {
  if (parts[0] !== "auth") return null;
  const s = identityOf(ctx.world);
  const path = parts.slice(1).join("/");
  const email = String(ctx.world.me.emailId ?? ctx.user);

  switch (`${method} ${path}`) {
    case "GET mfa/enrollments":
      return ok(s.enrollments.map(({ id, type, verified, createdAt }) => ({ id, type, verified, createdAt })));
    case "POST mfa/enroll/totp": {
      const secret = newSecret();
      s.enrollments = s.enrollments.filter((e) => e.verified);
      s.enrollments.push({ id: `mfa-${randomBytes(4).toString("hex")}`, type: "totp", verified: false, secret, createdAt: new Date().toISOString() });
      s.recoveryCode = Array.from({ length: 4 }, () => randomBytes(2).toString("hex").toUpperCase()).join("-");
      const label = encodeURIComponent(`Corvane:${email}`);
      return ok({ secret, barcodeUri: `otpauth://totp/${label}?secret=${secret}&issuer=Corvane&algorithm=SHA1&digits=6&period=30`, recoveryCode: s.recoveryCode });
    }
    case "POST mfa/enroll/totp/confirm": {
      const pending = s.enrollments.find((e) => !e.verified);
      const code = isObject(body) ? String(body.code ?? "") : "";
      if (!pending) return bad("No enrollment is waiting for confirmation");
      if (!/^\d{6}$/.test(code) || !totpMatches(pending.secret, code)) return bad("That code is not valid for this authenticator");
      pending.verified = true;
      s.enrollments = s.enrollments.filter((e) => e === pending || !e.verified);
      return ok({ id: pending.id, verified: true });
    }
    case "GET passkeys":
      return ok(s.passkeys.map(({ id, name, device, lastUsedAt }) => ({ id, name, device, lastUsedAt })));
    case "POST passkeys/register/start": {
      const name = isObject(body) && typeof body.name === "string" ? body.name.trim() : "";
      if (!name) return bad("A passkey needs a name");
      s.passkeyChallenge = { challenge: b64url(randomBytes(32)), name };
      return ok({ challenge: s.passkeyChallenge.challenge, rpId: "localhost", rpName: "Corvane", userId: b64url(Buffer.from(String(ctx.world.me.personId ?? ctx.user))), userName: email });
    }
    case "POST passkeys/register/complete": {
      const waiting = s.passkeyChallenge;
      s.passkeyChallenge = null;
      if (!waiting) return bad("No passkey registration is waiting");
      if (!isObject(body) || body.type !== "public-key" || typeof body.id !== "string" || typeof body.rawId !== "string" || !isObject(body.response)) return bad("Malformed credential");
      const r = body.response;
      if (typeof r.attestationObject !== "string" || typeof r.clientDataJSON !== "string" || /[=+/]/.test(r.clientDataJSON + r.attestationObject + body.rawId)) return bad("Credential fields must be unpadded base64url");
      let client: Json;
      try {
        client = JSON.parse(Buffer.from(r.clientDataJSON, "base64url").toString("utf8")) as Json;
      } catch {
        return bad("clientDataJSON is not JSON");
      }
      if (client.type !== "webauthn.create" || client.challenge !== waiting.challenge) return bad("The credential answers another challenge");
      s.passkeys.push({ id: `pk-${randomBytes(4).toString("hex")}`, name: waiting.name, device: "other", lastUsedAt: null, credentialId: body.id });
      return ok({ verified: true });
    }
    case "GET sessions":
      return ok(sessionList(s, ctx.token));
    case "POST logout":
      if (ctx.token) ctx.revoke(ctx.token);
      s.sessions = s.sessions.filter((x) => x.token !== ctx.token);
      return { status: 204 };
    case "POST logout/all":
      signOutEverywhere(ctx, s);
      return { status: 204 };
    case "POST reauth/start":
      s.reauthCode = String(randomInt(0, 1_000_000)).padStart(6, "0");
      s.reauthed = false;
      ctx.log(`re-authentication code for ${email}: ${s.reauthCode}`);
      return ok({ type: s.reauthType, email });
    case "POST reauth/complete": {
      const b = isObject(body) ? body : {};
      if (b.type !== "otp" || !s.reauthCode || b.code !== s.reauthCode || String(b.email ?? "").toLowerCase() !== email.toLowerCase()) return bad("That code is not valid");
      s.reauthCode = null;
      s.reauthed = true;
      return ok({ verified: true });
    }
    case "POST account/delete": {
      if (!s.reauthed) return bad("Re-authenticate first", 403);
      if (!isObject(body) || body.confirmation !== "DELETE") return bad('Confirm with "DELETE"');
      s.deleted = true;
      signOutEverywhere(ctx, s);
      ctx.log(`account ${ctx.user} deleted`);
      ctx.forget(ctx.user);
      return { status: 204 };
    }
  }
  const [area, id] = [parts[1], parts[2]];
  if (method === "DELETE" && parts.length === 4 && area === "mfa" && id === "enrollments") {
    const before = s.enrollments.length;
    s.enrollments = s.enrollments.filter((e) => e.id !== parts[3]);
    return before === s.enrollments.length ? bad("No such enrollment", 404) : { status: 204 };
  }
  if (method === "DELETE" && parts.length === 3 && area === "passkeys") {
    const before = s.passkeys.length;
    s.passkeys = s.passkeys.filter((p) => p.id !== id);
    return before === s.passkeys.length ? bad("No such passkey", 404) : { status: 204 };
  }
  if (method === "DELETE" && parts.length === 3 && area === "sessions") {
    const session = s.sessions.find((x) => x.id === id);
    if (!session) return bad("No such session", 404);
    if (session.token) ctx.revoke(session.token);
    s.sessions = s.sessions.filter((x) => x !== session);
    return { status: 204 };
  }
  return null;
}

// GET /__dev/identity?user=: the account's identity state (the second factor's secret among it,
// so a test can make the code an authenticator app would); POST sets `reauthType`.
export function identityControl(world: World, method: string, body: Json): Answer {
  const s = identityOf(world);
  if (method === "POST" && typeof body.reauthType === "string") s.reauthType = body.reauthType;
  return ok({ ...s, sessions: s.sessions.map(({ token, ...rest }) => ({ ...rest, hasToken: token !== null })) });
}
