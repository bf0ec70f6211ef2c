// The time field's rules: a 24-hour value shown and typed in the user's 12- or 24-hour form.

export type TimeFormat = "12h" | "24h";
const pad = (n: number) => String(n).padStart(2, "0");

export function showTime(value: string, format: TimeFormat): string {
  const m = /^(\d{2}):(\d{2})$/.exec(value);
  if (!m) return value;
  if (format === "24h") return value;
  const h = Number(m[1]);
  return `${h % 12 === 0 ? 12 : h % 12}:${m[2]} ${h < 12 ? "AM" : "PM"}`;
}

// The 24-hour value of a typed text, or null when the text is not accepted.
export function parseTime(text: string, format: TimeFormat): string | null {
  const t = text.trim();
  if (format === "24h") {
    const m = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(t);
    return m ? `${m[1]}:${m[2]}` : null;
  }
  const m = /^(\d{1,2}):([0-5]\d) ?([aApP][mM])$/.exec(t);
  if (!m) return null;
  const h = Number(m[1]);
  if (h < 1 || h > 12) return null;
  const pm = m[3]!.toLowerCase() === "pm";
  return `${pad((h % 12) + (pm ? 12 : 0))}:${m[2]}`;
}
