// The note-taker dialog's rules: which meeting links it takes, and its form.

import { z } from "../../lib/zod";
import "../../i18n/chunkTexts/meetings";

export const NOTETAKER_HOSTS = ["zoom.us", "meet.google.com", "teams.microsoft.com", "teams.live.com"] as const;
export const TITLE_MAX = 120;

// The link's host must be one of the meeting hosts, or end with a dot and one of them.
export function isMeetingLink(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value.trim());
  } catch {
    return false;
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") return false;
  const host = url.hostname.toLowerCase();
  return NOTETAKER_HOSTS.some((h) => host === h || host.endsWith(`.${h}`));
}

// Messages are text keys, translated where they show.
export const notetakerSchema = z.object({
  url: z
    .string()
    .trim()
    .min(1, "meetings.urlRequired")
    .refine(isMeetingLink, "meetings.urlInvalid"),
  title: z.string().trim().max(TITLE_MAX, "meetings.titleTooLong"),
  language: z.string().min(1, "meetings.languageRequired"),
});
export type NotetakerForm = z.input<typeof notetakerSchema>;
export const NOTETAKER_DEFAULTS: NotetakerForm = { url: "", title: "", language: "en" };

export const joinBody = (form: NotetakerForm) => ({ meeting_url: form.url.trim(), meeting_name: form.title.trim(), language: form.language });
