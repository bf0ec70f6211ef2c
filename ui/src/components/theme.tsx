import { createContext, useCallback, useContext, useEffect, useState, type ReactNode } from "react";
import { DEFAULT_THEME, resolveTheme, storedTheme, THEME_KEY, type Theme } from "./themeRule";

export { resolveTheme, THEME_KEY, type Theme } from "./themeRule";

function readStored(key: string, fallback: Theme): Theme {
  try {
    return storedTheme(localStorage, key, fallback);
  } catch {
    return fallback;
  }
}

const systemQuery = () =>
  typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: dark)") : undefined;

interface ThemeValue {
  theme: Theme;
  setTheme(theme: Theme): void;
}

const ThemeContext = createContext<ThemeValue>({ theme: "dark", setTheme: () => {} });

export function ThemeProvider({ children, defaultTheme = DEFAULT_THEME, storageKey = THEME_KEY }: { children: ReactNode; defaultTheme?: Theme; storageKey?: string }) {
  const [theme, setThemeState] = useState<Theme>(() => readStored(storageKey, defaultTheme));
  const [systemDark, setSystemDark] = useState(() => systemQuery()?.matches ?? false);

  useEffect(() => {
    const query = systemQuery();
    if (!query) return;
    const follow = (e: MediaQueryListEvent) => setSystemDark(e.matches);
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);

  const applied = resolveTheme(theme, systemDark);
  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove("light", "dark");
    root.classList.add(applied);
  }, [applied]);

  const setTheme = useCallback(
    (next: Theme) => {
      try {
        localStorage.setItem(storageKey, next);
      } catch {
        // A page without storage still switches for this session.
      }
      setThemeState(next);
    },
    [storageKey],
  );

  return <ThemeContext.Provider value={{ theme, setTheme }}>{children}</ThemeContext.Provider>;
}

export const useTheme = () => useContext(ThemeContext);
