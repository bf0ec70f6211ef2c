// A file sent as one multipart part to the platform, the way its upload paths take it: the
// bearer set here, and a refusal failing with its own `error.message`, else "HTTP <status>". The
// address is built from the configured origin alone, so the token goes nowhere else.

import { PLATFORM_BASE_URL } from "./origin";
import { buildUrl } from "./request";
import { apiTokens } from "./token";

// A file of some megabytes over a slow line: bounded all the same, more generously than a request.
export const UPLOAD_TIMEOUT_MS = 600_000;

export async function uploadFile(method: "POST" | "PUT", url: string, path: Record<string, string>, field: string, file: File): Promise<string> {
  const token = apiTokens.getApiToken();
  if (!token) throw new Error("Not authenticated");
  const form = new FormData();
  form.append(field, file);
  const reply = await fetch(buildUrl(PLATFORM_BASE_URL, { url, path }), {
    method,
    body: form,
    headers: { Authorization: `Bearer ${token}` },
    signal: AbortSignal.timeout(UPLOAD_TIMEOUT_MS),
  });
  if (!reply.ok) {
    let message = `HTTP ${reply.status}`;
    try {
      const body = (await reply.json()) as { error?: { message?: unknown } };
      if (typeof body?.error?.message === "string" && body.error.message) message = body.error.message;
    } catch {
      // An answer without a JSON body says no more than its status.
    }
    throw new Error(message);
  }
  return reply.text();
}
