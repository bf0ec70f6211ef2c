import { useEffect, useRef, useState } from "react";
import { addBreadcrumb } from "./reporting";

export const COPIED_MS = 2000;

// Copies a text and says "copied" for two seconds; a clipboard failure is only recorded.
export function useCopy(): [boolean, (text: string) => Promise<void>] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async (text: string) => {
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      addBreadcrumb("clipboard", "copy failed", "warning", { error: String(error) });
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return [copied, copy];
}
