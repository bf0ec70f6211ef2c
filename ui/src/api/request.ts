// Turning a call's options into a URL and a body, and an answer into data. Pure, so the rules can
// be checked without a server.

export type QueryValue = unknown;

const encode = encodeURIComponent;

// "{name}" placeholders take the encoded value of that name; one without a value stays as it is.
export function fillPath(template: string, path: Record<string, unknown> = {}): string {
  return template.replace(/\{([^{}]+)\}/g, (whole, name: string) => {
    const value = path[name];
    return value === undefined || value === null ? whole : encode(String(value));
  });
}

const scalar = (v: unknown): string => (v instanceof Date ? v.toISOString() : String(v));

// A list gives one pair per element under the same name; an object gives name[key] pairs; a date
// its ISO text. Null and undefined leave the entry out.
export function serializeQuery(query: Record<string, QueryValue> = {}): string {
  const parts: string[] = [];
  const add = (name: string, v: unknown) => {
    if (v === null || v === undefined) return;
    parts.push(`${encode(name)}=${encode(scalar(v))}`);
  };
  for (const [name, value] of Object.entries(query)) {
    if (Array.isArray(value)) for (const v of value) add(name, v);
    else if (value !== null && typeof value === "object" && !(value instanceof Date)) {
      for (const [k, v] of Object.entries(value)) add(`${name}[${k}]`, v);
    } else add(name, value);
  }
  return parts.join("&");
}

export function buildUrl(baseUrl: string, options: { url: string; path?: Record<string, unknown>; query?: Record<string, QueryValue> }): string {
  const filled = fillPath(options.url, options.path);
  const absolute = /^[a-z][a-z0-9+.-]*:\/\//i.test(filled);
  const query = serializeQuery(options.query);
  return (absolute ? filled : baseUrl + filled) + (query ? `?${query}` : "");
}

// Big integers go out as decimal strings; JSON has no other way to carry them whole.
export function jsonBody(body: unknown): string {
  return JSON.stringify(body, (_k, v: unknown) => (typeof v === "bigint" ? v.toString() : v));
}

export function isMultipart(body: unknown): body is FormData {
  return typeof FormData !== "undefined" && body instanceof FormData;
}

// A successful answer as data, by its content type.
export async function readSuccess(response: Response): Promise<unknown> {
  if (response.status === 204 || response.headers.get("Content-Length") === "0") return {};
  const type = (response.headers.get("Content-Type") ?? "").split(";")[0]!.trim().toLowerCase();
  if (!type) return response.body;
  if (type === "application/json" || type.endsWith("+json")) {
    const text = await response.text();
    return text.trim() === "" ? {} : (JSON.parse(text) as unknown);
  }
  if (type === "multipart/form-data") return response.formData();
  if (type.startsWith("text/")) return response.text();
  if (["application/", "audio/", "image/", "video/"].some((p) => type.startsWith(p))) return response.blob();
  return response.body;
}

// An error answer: its text, as JSON when it is JSON.
export async function readFailure(response: Response): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}
