// The bearer check. A token is good when it is one of the fixed tokens, or a JWT signed with the
// shared secret that has not expired, and nobody revoked it.

import { createHmac, timingSafeEqual } from "node:crypto";
import { readFileSync } from "node:fs";

const b64url = (b: Buffer | string) => Buffer.from(b).toString("base64url");

export function signJwt(secret: string, claims: Record<string, unknown>): string {
  const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = b64url(JSON.stringify(claims));
  const sig = createHmac("sha256", secret).update(`${head}.${body}`).digest("base64url");
  return `${head}.${body}.${sig}`;
}

export function verifyJwt(secret: string, token: string, nowS = Date.now() / 1000): Record<string, unknown> | null {
  const parts = token.split(".");
  if (parts.length !== 3) return null;
  const [head, body, sig] = parts as [string, string, string];
  const want = createHmac("sha256", secret).update(`${head}.${body}`).digest();
  const got = Buffer.from(sig, "base64url");
  if (got.length !== want.length || !timingSafeEqual(got, want)) return null;
  try {
    const header = JSON.parse(Buffer.from(head, "base64url").toString("utf8")) as { alg?: unknown };
    if (header.alg !== "HS256") return null;
    const claims = JSON.parse(Buffer.from(body, "base64url").toString("utf8")) as Record<string, unknown>;
    if (typeof claims.exp === "number" && claims.exp <= nowS) return null;
    return claims;
  } catch {
    return null;
  }
}

export class TokenCheck {
  readonly revoked = new Set<string>();
  readonly added = new Map<string, string>();

  constructor(
    private readonly secret: string | null,
    private readonly fixed: Map<string, string>,
    private readonly file: string | null,
  ) {}

  private fromFile(token: string): string | undefined {
    if (!this.file) return undefined;
    try {
      const table = JSON.parse(readFileSync(this.file, "utf8")) as Record<string, unknown>;
      const user = table[token];
      return typeof user === "string" ? user : undefined;
    } catch {
      return undefined;
    }
  }

  // The user the token stands for (null when it stands for nobody), and whether it was revoked.
  identify(header: string | undefined): { user: string | null; token: string | null; revoked: boolean } {
    const m = /^Bearer (\S+)$/.exec(header ?? "");
    if (!m) return { user: null, token: null, revoked: false };
    const token = m[1]!;
    let user = this.fixed.get(token) ?? this.added.get(token) ?? this.fromFile(token) ?? null;
    if (!user && this.secret) {
      const claims = verifyJwt(this.secret, token);
      if (claims) user = typeof claims.email === "string" ? claims.email : typeof claims.sub === "string" ? claims.sub : null;
    }
    return { user, token, revoked: this.revoked.has(token) };
  }
}
