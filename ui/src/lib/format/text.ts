// One word gives its first two characters, more give the first of the first and of the last word;
// characters, not UTF-16 halves, so that a letter outside the basic plane stays whole.
export function initials(text: string | null | undefined): string {
  const words = (text ?? "").trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "?";
  const chars = (w: string) => [...w];
  if (words.length === 1) return chars(words[0]).slice(0, 2).join("").toUpperCase();
  return (chars(words[0])[0] + chars(words[words.length - 1])[0]).toUpperCase();
}

// The first six and the last come from the product's look; the rest are distinct colours that stay
// readable under white text.
export const AVATAR_PALETTE: readonly string[] = [
  "#027eb1", "#fc4a93", "#0ca387", "#e00655", "#179fd4", "#7b4fd6", "#c2410c", "#15803d",
  "#b45309", "#1d4ed8", "#9d174d", "#0f766e", "#6d28d9", "#be123c", "#0369a1", "#4d7c0f",
  "#a21caf", "#b91c1c", "#047857", "#4338ca", "#86198f", "#0e7490", "#9a3412", "#5b21b6",
  "#166534", "#1e40af", "#831843", "#115e59", "#7c2d12", "#3730a3", "#701a75", "#155e75",
  "#854d0e", "#065f46", "#581c87", "#991b1b", "#1e3a8a", "#3f6212", "#6b21a8", "#ce3871",
];
export const AVATAR_TEXT = "#ffffff";
// Initials on the lighter colours of the palette: white on them falls short of the 4.5:1 that
// small text needs (3.0 on "#179fd4").
export const AVATAR_TEXT_DARK = "#14161a";

function luminance(hex: string): number {
  const channel = (i: number) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

const contrast = (a: string, b: string) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

// White where it is readable, the dark text elsewhere.
export function avatarText(background: string): string {
  return contrast(background, AVATAR_TEXT) >= 4.5 ? AVATAR_TEXT : AVATAR_TEXT_DARK;
}

export function hash32(text: string): number {
  let h = (1779033703 ^ text.length) >>> 0;
  for (let i = 0; i < text.length; i++) {
    h = Math.imul(h ^ text.charCodeAt(i), 3432918353);
    h = ((h << 13) | (h >>> 19)) >>> 0;
  }
  h = Math.imul(h ^ (h >>> 16), 2246822507);
  h = Math.imul(h ^ (h >>> 13), 3266489909);
  return (h ^ (h >>> 16)) >>> 0;
}

// The absolute value of a decimal integer modulo m, read digit by digit: a number of any length
// (past what a double holds) still gives an index.
function digitsModulo(digits: string, m: number): number {
  let r = 0;
  for (let i = 0; i < digits.length; i++) r = (r * 10 + (digits.charCodeAt(i) - 48)) % m;
  return r;
}

export function avatarColor(key: string | null | undefined): { background: string; color: string } {
  const k = typeof key !== "string" || key.trim() === "" ? "?" : key;
  const speaker = /^(?:loop|mic):-?(\d+)$/.exec(k);
  const index = speaker ? digitsModulo(speaker[1], AVATAR_PALETTE.length) : hash32(k) % AVATAR_PALETTE.length;
  const background = AVATAR_PALETTE[index];
  return { background, color: avatarText(background) };
}

export function toSnakeCase(value: string | null | undefined): string {
  if (value === null || value === undefined) return "";
  return value
    .trim()
    .replace(/([a-z0-9])([A-Z])/g, "$1_$2")
    .split(/[\s-]+/)
    .filter(Boolean)
    .join("_")
    .toLowerCase();
}

export function toTitleCase(value: string | null | undefined): string {
  return toSnakeCase(value)
    .split("_")
    .filter(Boolean)
    .map((p) => p[0].toUpperCase() + p.slice(1))
    .join(" ");
}

const BLOCK_TAGS = new Set(["p", "div", "tr"]);

function decodeEntities(text: string): string {
  return text.replace(/&(nbsp|amp|lt|gt|quot|#(\d+)|#[xX]([0-9a-fA-F]+));/g, (whole, name: string, dec?: string, hex?: string) => {
    if (dec) return safeCodePoint(Number(dec), whole);
    if (hex) return safeCodePoint(parseInt(hex, 16), whole);
    return { nbsp: " ", amp: "&", lt: "<", gt: ">", quot: '"' }[name] ?? whole;
  });
}

function safeCodePoint(n: number, fallback: string): string {
  return n >= 0 && n <= 0x10ffff ? String.fromCodePoint(n) : fallback;
}

// Whatever lies between a "<" and the next ">" goes. One pass: once a "<" has no ">" after it, no
// later one has either, so the rest stays as it is (a pattern over the text would try every "<"
// again up to the end, which JavaScriptCore does, in time that grows with the square).
function dropBracketed(text: string): string {
  let out = "";
  let i = 0;
  for (;;) {
    const open = text.indexOf("<", i);
    if (open < 0) return out + text.slice(i);
    const close = text.indexOf(">", open + 1);
    if (close < 0) return out + text.slice(i);
    out += text.slice(i, open);
    i = close + 1;
  }
}

// Every line-break tag, with attributes too (<br>, <br/>, <BR class="x">), as a line break. One
// pass, like the tag strip: once a "<br" has no ">" after it, no later one has either.
function lineBreaks(html: string): string {
  const tag = /<br(?=[\s/>])/gi;
  let out = "";
  let i = 0;
  for (;;) {
    tag.lastIndex = i;
    const found = tag.exec(html);
    if (!found) return out + html.slice(i);
    const close = html.indexOf(">", found.index + 3);
    if (close < 0) return out + html.slice(i);
    out += html.slice(i, found.index) + "\n";
    i = close + 1;
  }
}

// Never builds markup: the result is plain text for a text node.
export function htmlToText(html: string | null | undefined): string {
  if (!html) return "";
  const input = lineBreaks(html);
  let out = "";
  let i = 0;
  while (i < input.length) {
    const open = input.indexOf("<", i);
    if (open < 0) {
      out += input.slice(i);
      break;
    }
    out += input.slice(i, open);
    const close = input.indexOf(">", open + 1);
    if (close < 0) {
      out += input.slice(open);
      break;
    }
    const name = /^\/?\s*([a-zA-Z0-9]+)/.exec(input.slice(open + 1, close))?.[1]?.toLowerCase();
    if (name && BLOCK_TAGS.has(name)) out += "\n";
    i = close + 1;
  }
  return decodeEntities(dropBracketed(out))
    .split("\n")
    .map((line) => line.replace(/\s+/g, " ").trim())
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export function jitter(delayMs: number, random: () => number = Math.random): number {
  return Math.round(delayMs * (0.75 + random() * 0.5));
}

export function validDomain(value: string | null | undefined): string | null {
  if (!value || value.length > 253 || value !== value.trim()) return null;
  const labels = value.toLowerCase().split(".");
  if (labels.length < 2) return null;
  const okLabel = (l: string) => /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$/.test(l);
  if (!labels.every(okLabel)) return null;
  if (!/^[a-z]{2,}$/.test(labels[labels.length - 1])) return null;
  return labels.join(".");
}

export function toError(value: unknown, fallback = "Unknown error"): Error {
  if (value instanceof Error) {
    if (value.message) return value;
    return new Error(fallback, { cause: value });
  }
  if (typeof value === "string") return new Error(value || fallback);
  let json: string | undefined;
  try {
    json = value !== null && typeof value === "object" ? JSON.stringify(value, Object.getOwnPropertyNames(value)) : JSON.stringify(value);
  } catch {
    json = undefined;
  }
  return new Error(!json || json === "{}" ? fallback : json);
}
