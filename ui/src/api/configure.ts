// The hooks every cloud client shares: the bearer token (only ever to the configured origin), the
// cloud's reachability, the refresh after a 401, and reports of failures.

import { addBreadcrumb, AnalyticsEvent, captureError, track } from "../lib/reporting";
import { createClient, markReported, RequestTimeout, unwrap, type ApiClient, type UnwrappingClient } from "./client";
import { isEmptyErrorBody, serverErrorText } from "./error";
import { cloudReachability, type Reachability } from "./reachability";
import { apiTokens, type ApiTokenHolder } from "./token";

export const NO_TOKEN_MESSAGE = "ERR_UNAUTHENTICATED: No JWT token available";

export class UnauthenticatedError extends Error {
  constructor() {
    super(NO_TOKEN_MESSAGE);
    this.name = "UnauthenticatedError";
  }
}

// Sign-in and account-security traffic carries codes, secrets and tokens: its bodies stay out of
// reports, whatever their member names.
export const isSignInPath = (path: string) => path.startsWith("/v1/auth/");

const isAbort = (e: unknown) => e instanceof Error && e.name === "AbortError";

export interface ConfigureOptions {
  baseUrl: string;
  withUnwrap?: boolean;
  unreportedStatuses?: number[];
  tokens?: ApiTokenHolder;
  reachability?: Pick<Reachability, "answered" | "unanswered">;
}

export function configureApiClient(client: ApiClient, options: ConfigureOptions & { withUnwrap?: true }): UnwrappingClient;
export function configureApiClient(client: ApiClient, options: ConfigureOptions): ApiClient;
export function configureApiClient(client: ApiClient, options: ConfigureOptions): ApiClient {
  const tokens = options.tokens ?? apiTokens;
  const reach = options.reachability ?? cloudReachability;
  const unreported = new Set(options.unreportedStatuses ?? []);
  client.setConfig({ baseUrl: options.baseUrl });
  const apiOrigin = new URL(client.getConfig().baseUrl).origin;

  client.interceptors.request.push((request) => {
    const url = new URL(request.url);
    // An address taken from data may point anywhere: the token is for our API alone.
    if (url.origin !== apiOrigin) {
      request.headers.delete("Authorization");
      return request;
    }
    const token = tokens.getApiToken();
    if (!token) throw new UnauthenticatedError();
    request.headers.set("Authorization", `Bearer ${token}`);
    addBreadcrumb("api.request", `${request.method.toUpperCase()} ${url.pathname}`);
    return request;
  });

  client.interceptors.response.push((response) => {
    reach.answered();
    if (response.status === 401) tokens.requestApiTokenRefresh();
    return response;
  });

  client.interceptors.error.push((error, response, request, resolved) => {
    if (isAbort(error)) return error;
    const path = new URL(request.url).pathname;
    const secret = isSignInPath(path);
    // A request we refused to send says nothing about the network.
    // Nor does one that timed out: the server took it and kept it.
    if (!response && !(error instanceof UnauthenticatedError) && !(error instanceof RequestTimeout)) reach.unanswered();
    // The status alone decides: a message that happens to hold "401" is not a rejected token.
    // (The response hook already asked for the refresh of a 401 answer.)
    const status = response?.status;
    const empty = response !== undefined && isEmptyErrorBody(error);
    const statusText = response?.statusText ?? "";
    const requestBody = resolved.body;
    if (status === undefined || !unreported.has(status)) {
      let reported: unknown;
      if (empty || secret) reported = new Error(`HTTP ${status ?? "?"} ${statusText}`.trim());
      else if (error instanceof Error) reported = error.message ? error : new Error("Empty error message", { cause: error });
      else reported = new Error(typeof error === "string" && error ? error : (serverErrorText(error) ?? `HTTP ${status ?? "?"} ${statusText}`.trim()));
      captureError(
        reported,
        { endpoint: path, method: request.method.toUpperCase(), status: status === undefined ? "network_error" : String(status) },
        { statusText, ...(secret ? {} : { requestBody }) },
      );
    }
    // A request refused before it was sent (no token) never reached the API.
    if (!(error instanceof UnauthenticatedError)) {
      track(AnalyticsEvent.API_REQUEST_FAILED, { method: request.method.toUpperCase(), path, status: status ?? "network_error" });
    }
    let result: unknown = error;
    if (empty) {
      result = { status, statusText, url: request.url, message: `HTTP ${status} ${statusText}`, requestBody };
    } else if (error !== null && typeof error === "object" && !(error instanceof Error)) {
      result = { ...(error as Record<string, unknown>), requestBody };
    }
    markReported(result);
    return result;
  });

  if (options.withUnwrap ?? true) client.unwrap = unwrap;
  return client;
}

export function makeApiClient(baseUrl: string, options: Omit<ConfigureOptions, "baseUrl" | "withUnwrap"> = {}): UnwrappingClient {
  return configureApiClient(createClient({ baseUrl }), { baseUrl, ...options });
}
