// The error an unwrapped cloud call throws, and the readings of error bodies the screens share.

import { isObject } from "../lib/isObject";

export class ApiError extends Error {
  readonly errorStatus: number | undefined;
  readonly errorUrl: string | undefined;
  readonly errorBody: unknown;
  readonly errorRequestBody: unknown;

  constructor(init: { status?: number; url?: string; message: string; body?: unknown; requestBody?: unknown }) {
    const where = init.url ? ` [${init.url}]` : "";
    super(`HTTP ${init.status ?? "?"}${where}: ${init.message}`, { cause: init.body });
    this.name = "ApiError";
    this.errorStatus = init.status;
    this.errorUrl = init.url;
    this.errorBody = init.body;
    this.errorRequestBody = init.requestBody;
  }
}

// Nothing a person could read: no body, blank text, {} or {errors: [{}, ...]}.
export function isEmptyErrorBody(body: unknown): boolean {
  if (body === undefined || body === null) return true;
  if (typeof body === "string") return body.trim() === "";
  if (!isObject(body)) return false;
  const keys = Object.keys(body);
  if (keys.length === 0) return true;
  if (keys.length === 1 && Array.isArray(body.errors)) {
    return body.errors.every((e) => isObject(e) && Object.keys(e).length === 0);
  }
  return false;
}

function firstListed(v: unknown): string | undefined {
  if (!isObject(v) || !Array.isArray(v.errors)) return undefined;
  const first: unknown = v.errors[0];
  return isObject(first) && typeof first.message === "string" && first.message !== "" ? first.message : undefined;
}

// The server's own words for a failure, when it sent any.
export function serverErrorText(error: unknown): string | undefined {
  const candidates: unknown[] = [error];
  if (error instanceof Error) candidates.push(error.cause);
  if (error instanceof ApiError) candidates.push(error.errorBody);
  for (const c of [...candidates]) if (isObject(c) && isObject(c.body)) candidates.push(c.body);
  for (const c of candidates) {
    const text = firstListed(c);
    if (text) return text;
  }
  return undefined;
}

export function httpStatusOf(error: unknown): number | undefined {
  if (error instanceof ApiError) return error.errorStatus;
  if (isObject(error) && typeof error.status === "number") return error.status;
  return undefined;
}
