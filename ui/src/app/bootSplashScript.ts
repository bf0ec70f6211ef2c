// Entry of the classic script index.html runs right after its static splash, before the first
// paint (see bootSplash.ts). Nothing here may throw: a page that cannot read its storage or the
// system's colour scheme still starts, with the defaults.

import { nativeBridge } from "../shell/raw";
import { applyBootSplash, pageStorage } from "./bootSplash";

try {
  applyBootSplash(document, {
    label: nativeBridge()?.label ?? "",
    search: location.search,
    storage: pageStorage(),
    systemDark: typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: dark)").matches,
    browserLanguage: navigator.language,
  });
} catch {
  // React's first render sets role, theme and splash all the same.
}
