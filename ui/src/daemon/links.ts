// Addresses the daemon asks a window to open. A sign-in page must be https; other pages may be
// http or https. Anything else (another scheme, a text that is no URL) is dropped and reported by
// its scheme only, since these addresses can carry one-time codes.
import { addBreadcrumb } from "../lib/reporting";

export type LinkKind = "sign-in" | "page";

export function daemonLinkAllowed(raw: unknown, kind: LinkKind): string | null {
  if (typeof raw !== "string") return null;
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return null;
  }
  const allowed = kind === "sign-in" ? ["https:"] : ["https:", "http:"];
  return allowed.includes(url.protocol) ? url.href : null;
}

export type Opener = (url: string) => Promise<void>;

// Through the shell's opener; when that fails, a new browser tab of the page itself.
export async function openDaemonLink(raw: unknown, kind: LinkKind, type: string, opener: Opener): Promise<boolean> {
  const url = daemonLinkAllowed(raw, kind);
  if (!url) {
    let scheme = typeof raw === "string" ? "unparsable" : typeof raw;
    try {
      if (typeof raw === "string") scheme = new URL(raw).protocol;
    } catch {
      // stays "unparsable"
    }
    addBreadcrumb("daemon", "refused to open a link from the daemon", "warning", { type, scheme });
    return false;
  }
  try {
    await opener(url);
  } catch {
    globalThis.open?.(url, "_blank", "noopener");
  }
  return true;
}
