import { shell } from "../shell";
import { addBreadcrumb } from "./reporting";

// Only web addresses (and mail and telephone links where a screen asks for them) leave the page;
// anything else is dropped, and the drop is recorded.
export function safeExternalUrl(raw: string, options: { mailAndPhone?: boolean } = {}): string | null {
  let url: URL;
  try {
    url = new URL(raw);
  } catch {
    return null;
  }
  const allowed = ["http:", "https:", ...(options.mailAndPhone ? ["mailto:", "tel:"] : [])];
  return allowed.includes(url.protocol) ? url.href : null;
}

export async function openExternal(raw: string, options: { mailAndPhone?: boolean } = {}): Promise<boolean> {
  const url = safeExternalUrl(raw, options);
  if (!url) {
    let scheme = "unparsable";
    try {
      scheme = new URL(raw).protocol;
    } catch {
      // keep "unparsable"
    }
    addBreadcrumb("links", "refused to open a link", "warning", { scheme });
    return false;
  }
  await shell().facilities.openUrl(url);
  return true;
}
