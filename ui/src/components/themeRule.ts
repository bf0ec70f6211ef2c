// The theme rule without React: the page's first-paint script applies it before any module has
// loaded, and the theme provider after.

export type Theme = "light" | "dark" | "system";
export const THEME_KEY = "corvane-ui-theme";
export const DEFAULT_THEME: Theme = "dark";

const isTheme = (v: unknown): v is Theme => v === "light" || v === "dark" || v === "system";

export function storedTheme(storage: Pick<Storage, "getItem"> | undefined, key: string, fallback: Theme): Theme {
  try {
    const v = storage?.getItem(key);
    return isTheme(v) ? v : fallback;
  } catch {
    return fallback;
  }
}

export function resolveTheme(theme: Theme, systemDark: boolean): "light" | "dark" {
  return theme === "system" ? (systemDark ? "dark" : "light") : theme;
}
