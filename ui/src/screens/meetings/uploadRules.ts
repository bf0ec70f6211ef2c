// The upload dialog's pure rules: which files it takes, the title it suggests, the language a
// provider keeps, and the size limit's text.

import { BATCH_LANGUAGES, type Provider } from "../../features/recording/providers";

export const UPLOAD_EXTENSIONS = ["mp4", "mov", "webm", "mkv", "mp3", "wav", "m4a", "ogg", "flac"] as const;
export const MAX_UPLOAD_BYTES = 500 * 1024 * 1024;
export const UPLOAD_SETTLE_MS = 5000;
export const ACCESS_TOAST_MS = 8000;

export const baseName = (path: string) => path.split(/[\\/]/).pop() ?? "";

export function acceptedFile(path: string): boolean {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 && (UPLOAD_EXTENSIONS as readonly string[]).includes(name.slice(dot + 1).toLowerCase());
}

// A title as the cloud is sent it and the field shows it: one line, its breaks and other control
// characters as blanks, runs of blanks as one, trimmed. A text field drops line breaks from what
// it shows but keeps them in its value.
export function uploadTitle(text: string): string | null {
  let out = "";
  let blank = false;
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    const space = code < 32 || code === 127 || /\s/.test(ch);
    if (space) blank = out !== "";
    else {
      if (blank) out += " ";
      out += ch;
      blank = false;
    }
  }
  return out === "" ? null : out;
}

export function titleFromFile(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

// The language a batch provider keeps: the current one when offered, else English, else its first.
export function batchLanguageFor(provider: Provider, language: string): string {
  const offered = BATCH_LANGUAGES[provider];
  if (offered.includes(language)) return language;
  return offered.includes("en") ? "en" : offered[0]!;
}

// Units of 1024; no decimal from 10 upward, one below.
export function formatBytes(bytes: number): string {
  const units = ["B", "KB", "MB", "GB"];
  let value = Math.max(0, bytes);
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown = value >= 10 || unit === 0 ? String(Math.round(value)) : value.toFixed(1);
  return `${shown} ${units[unit]}`;
}

// A failure that looks like the file could not be read for lack of a grant.
export const isAccessFailure = (message: string) => /permission|access|scope/i.test(message);
