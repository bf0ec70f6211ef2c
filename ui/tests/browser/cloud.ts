// The browser tests' hold on the cloud stand-in: tokens of their own, scripted faults and the
// requests it saw. Each test works as a user of its own, so parallel tests never share state.

import { createHmac, randomUUID } from "node:crypto";
import type { Page } from "@playwright/test";
import { cloudOrigin, cloudSecret } from "./cloudSettings";

const b64url = (s: string) => Buffer.from(s).toString("base64url");

export function mintToken(email: string): string {
  const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = b64url(JSON.stringify({ email, jti: randomUUID(), exp: Math.floor(Date.now() / 1000) + 3600 }));
  const sig = createHmac("sha256", cloudSecret).update(`${head}.${body}`).digest("base64url");
  return `${head}.${body}.${sig}`;
}

export const newUser = () => `user-${randomUUID().slice(0, 8)}@example.com`;

export async function control(method: string, path: string, body?: unknown): Promise<unknown> {
  const res = await fetch(`${cloudOrigin}/__dev/${path}`, {
    method,
    headers: body ? { "Content-Type": "application/json" } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!res.ok) throw new Error(`${method} /__dev/${path}: ${res.status} ${await res.text()}`);
  return res.status === 204 ? null : res.json();
}

export const cloud = {
  seedUser: (user: string, world: Record<string, unknown>) => control("POST", "users", { user, ...world }),
  account: (user: string) => control("GET", `users?user=${encodeURIComponent(user)}`) as Promise<{ me: Record<string, unknown> }>,
  fault: (rule: Record<string, unknown>) => control("POST", "faults", rule),
  revoke: (token: string) => control("POST", "revoke", { token }),
  reset: (user: string) => control("POST", "reset", { user }),
  requests: async (user: string) =>
    ((await control("GET", `requests?user=${encodeURIComponent(user)}`)) as { method: string; path: string; status: number | null; authorization: string | null; body: unknown }[]).filter(
      (r) => r.method !== "OPTIONS",
    ),
};

export interface UploadSeen {
  org: string;
  project: string;
  query: Record<string, string[]>;
  queryOrder: string[];
  authorization: string | null;
  title: string | null;
  otherFields: string[];
  file: { name: string; type: string; size: number; sha256: string } | null;
  status: number | null;
}

// The speech-to-text side: what it received from one user, and what it says to their streams.
export const speechToText = {
  record: (user: string) => control("GET", `stt?user=${encodeURIComponent(user)}`) as Promise<{ streams: unknown[]; uploads: UploadSeen[] }>,
  script: (user: string, script: Record<string, unknown>) => control("POST", "stt", { user, ...script }),
};

// The scripted daemon link: what the page sent, and messages delivered as the daemon would.
export const daemon = {
  sent: (page: Page) => page.evaluate(() => window.__harnessDaemon!.sent),
  deliver: (page: Page, message: Record<string, unknown>) => page.evaluate((m) => window.__harnessDaemon!.receive(m as { type: string }), message),
};

declare global {
  interface Window {
    __harnessDaemon?: { sent: Record<string, unknown>[]; receive(m: { type: string }): void };
  }
}
