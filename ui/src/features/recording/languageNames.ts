// A recognition language's name in the interface's language ("en" reads "English", or "anglais"
// in French), for the language list; the code itself where the platform has no name for it.

const namers = new Map<string, Intl.DisplayNames | null>();

function namer(uiLanguage: string): Intl.DisplayNames | null {
  let found = namers.get(uiLanguage);
  if (found === undefined) {
    try {
      found = new Intl.DisplayNames([uiLanguage, "en-US"], { type: "language", fallback: "none" });
    } catch {
      found = null;
    }
    namers.set(uiLanguage, found);
  }
  return found;
}

export function languageName(code: string, uiLanguage: string): string {
  let name: string | undefined;
  try {
    name = namer(uiLanguage)?.of(code);
  } catch {
    name = undefined;
  }
  if (!name) return code;
  return name.charAt(0).toLocaleUpperCase(uiLanguage) + name.slice(1);
}
