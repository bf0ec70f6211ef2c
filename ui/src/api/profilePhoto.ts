// The profile photo upload: one multipart part "image" to the person record, with the page's
// bearer token given directly.

import { PLATFORM_BASE_URL } from "./origin";
import { apiTokens } from "./token";

export async function uploadProfilePhoto(
  personId: string,
  photo: Blob,
  fileName: string,
  type: string,
  request: typeof fetch = fetch,
): Promise<void> {
  const token = apiTokens.getApiToken();
  if (!token) throw new Error("Not authenticated");
  const form = new FormData();
  form.append("image", new File([photo], fileName, { type }));
  const response = await request(`${PLATFORM_BASE_URL}/v1/people/${encodeURIComponent(personId)}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  });
  if (response.ok) return;
  let message: string | null = null;
  try {
    const body = (await response.json()) as { error?: { message?: unknown } };
    if (typeof body?.error?.message === "string" && body.error.message) message = body.error.message;
  } catch {
    // an answer without a JSON body says no more than its status
  }
  throw new Error(message ?? `HTTP ${response.status}`);
}
