// A small fetch client: one per API group, each with its own base URL and hook lists. The
// configured hooks (bearer token, online marking, refresh, reports) are added by configureApiClient.

import { ApiError, serverErrorText } from "./error";
import { buildUrl, isMultipart, jsonBody, readFailure, readSuccess, type QueryValue } from "./request";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export interface CallOptions {
  url: string;
  path?: Record<string, unknown>;
  query?: Record<string, QueryValue>;
  body?: unknown;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  throwOnError?: boolean;
}

export interface ResolvedOptions extends CallOptions {
  method: Method;
  baseUrl: string;
}

export type CallResult<T = unknown> =
  | { data: T; error?: undefined; request: Request; response: Response }
  | {
      data?: undefined;
      error: unknown;
      request: Request;
      response: Response | undefined;
      reported: boolean;
      requestBody: unknown;
    };

export type RequestHook = (request: Request, options: ResolvedOptions) => Request | Promise<Request>;
export type ResponseHook = (response: Response, request: Request, options: ResolvedOptions) => Response | Promise<Response>;
export type ErrorHook = (
  error: unknown,
  response: Response | undefined,
  request: Request,
  options: ResolvedOptions,
) => unknown;

export interface ClientConfig {
  baseUrl: string;
  fetch?: typeof fetch;
  // How long a request may wait for its whole answer before it fails (default 30 s).
  timeoutMs?: number;
}

export const REQUEST_TIMEOUT_MS = 30_000;

// A request whose answer did not come within the client's bound: a failure the screens show with
// their Retry, not a spinner for ever. Not an abort (nobody cancelled it) and no sign that the
// network is gone (the server took the request).
export class RequestTimeout extends Error {
  constructor(readonly timeoutMs: number) {
    super(`No answer within ${Math.round(timeoutMs / 1000)} s`);
    this.name = "RequestTimeout";
  }
}

// The caller's signal, if any, joined with the bound; `done` clears the timer.
function boundedSignal(caller: AbortSignal | undefined, timeoutMs: number): { signal: AbortSignal; done(): void } {
  const bound = new AbortController();
  const timer = setTimeout(() => bound.abort(new RequestTimeout(timeoutMs)), timeoutMs);
  const signal = caller ? AbortSignal.any([caller, bound.signal]) : bound.signal;
  return { signal, done: () => clearTimeout(timer) };
}

export interface ApiClient {
  get<T = unknown>(options: CallOptions): Promise<CallResult<T>>;
  post<T = unknown>(options: CallOptions): Promise<CallResult<T>>;
  put<T = unknown>(options: CallOptions): Promise<CallResult<T>>;
  patch<T = unknown>(options: CallOptions): Promise<CallResult<T>>;
  delete<T = unknown>(options: CallOptions): Promise<CallResult<T>>;
  buildUrl(options: Pick<CallOptions, "url" | "path" | "query">): string;
  getConfig(): ClientConfig;
  setConfig(config: Partial<ClientConfig>): void;
  interceptors: { request: RequestHook[]; response: ResponseHook[]; error: ErrorHook[] };
  unwrap?: Unwrap;
}

export type Unwrap = <T>(call: Promise<CallResult<T>>) => Promise<T>;

// A client configured with `unwrap`, as every client of the page is.
export interface UnwrappingClient extends ApiClient {
  unwrap: Unwrap;
}

// The hooks mark what they already reported, so that later handlers do not report it twice.
const reportedMarks = new WeakSet<object>();
export const markReported = (e: unknown) => {
  if (e !== null && typeof e === "object") reportedMarks.add(e);
};
export const isReported = (e: unknown) => e !== null && typeof e === "object" && reportedMarks.has(e);

function failureMessage(error: unknown, response: Response | undefined): string {
  const server = serverErrorText(error);
  if (server) return server;
  if (typeof error === "string" && error.trim() !== "") return error;
  if (error !== null && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    const m = (error as { message: string }).message;
    if (m) return m;
  }
  return response ? `HTTP ${response.status} ${response.statusText}`.trim() : "Request failed";
}

function requestBodyOf(options: ResolvedOptions): unknown {
  if (options.body === undefined || isMultipart(options.body)) return undefined;
  try {
    return JSON.parse(jsonBody(options.body)) as unknown;
  } catch {
    return String(options.body);
  }
}

export function apiErrorOf(result: Extract<CallResult, { reported: boolean }>): ApiError {
  const e = new ApiError({
    status: result.response?.status,
    url: result.request.url,
    message: failureMessage(result.error, result.response),
    body: result.error,
    requestBody: result.requestBody,
  });
  if (result.reported) markReported(e);
  return e;
}

export function createClient(initial: ClientConfig): ApiClient {
  let config: ClientConfig = { ...initial, baseUrl: initial.baseUrl.replace(/\/+$/, "") };
  const interceptors: ApiClient["interceptors"] = { request: [], response: [], error: [] };

  async function call<T>(method: Method, options: CallOptions): Promise<CallResult<T>> {
    const resolved: ResolvedOptions = { ...options, method, baseUrl: config.baseUrl };
    const headers = new Headers(options.headers);
    let body: BodyInit | undefined;
    if (options.body !== undefined && options.body !== null) {
      if (isMultipart(options.body)) {
        body = options.body;
        headers.delete("Content-Type");
      } else {
        body = jsonBody(options.body);
        headers.set("Content-Type", "application/json");
      }
    }
    const bounded = boundedSignal(options.signal, config.timeoutMs ?? REQUEST_TIMEOUT_MS);
    let request = new Request(buildUrl(config.baseUrl, options), { method, headers, body, signal: bounded.signal });
    let response: Response | undefined;
    // An abort by the bound reads as the time-out it is.
    const timedOut = (error: unknown) => (bounded.signal.reason instanceof RequestTimeout && !options.signal?.aborted ? bounded.signal.reason : error);
    const fail = async (error: unknown): Promise<CallResult<T>> => {
      bounded.done();
      let e = timedOut(error);
      for (const hook of interceptors.error) e = await hook(e, response, request, resolved);
      const result = { error: e, request, response, reported: isReported(e), requestBody: requestBodyOf(resolved) };
      if (options.throwOnError) throw apiErrorOf(result);
      return result;
    };
    try {
      for (const hook of interceptors.request) request = await hook(request, resolved);
      response = await (config.fetch ?? fetch)(request);
    } catch (error) {
      return fail(error);
    }
    for (const hook of interceptors.response) response = await hook(response, request, resolved);
    if (!response.ok) {
      const parsed = await readFailure(response).catch(() => "");
      return fail(parsed);
    }
    let data: unknown;
    try {
      data = await readSuccess(response);
    } catch (error) {
      return fail(error);
    }
    bounded.done();
    return { data: data as T, request, response };
  }

  const client: ApiClient = {
    get: (o) => call("GET", o),
    post: (o) => call("POST", o),
    put: (o) => call("PUT", o),
    patch: (o) => call("PATCH", o),
    delete: (o) => call("DELETE", o),
    buildUrl: (o) => buildUrl(config.baseUrl, o),
    getConfig: () => config,
    setConfig(next) {
      config = { ...config, ...next, baseUrl: (next.baseUrl ?? config.baseUrl).replace(/\/+$/, "") };
    },
    interceptors,
  };
  return client;
}

// Awaits a call made without throwOnError: its data, or an ApiError.
export async function unwrap<T>(call: Promise<CallResult<T>>): Promise<T> {
  const result = await call;
  if (!("reported" in result)) return result.data as T;
  throw apiErrorOf(result);
}
