// The cloud side of the daemon clients' sign-in state: the daemon's token goes into this page's
// token holder, and a 401 asks the daemon for a fresh one through the holder's spacing.
import type { QueryClient } from "@tanstack/react-query";
import { keys } from "./keys";
import { invalidateKey } from "./query";
import { apiTokens, type ApiTokenHolder } from "./token";

// What the daemon clients ask of the cloud side: the cloud token the daemon hands over, and the
// query cache that depends on it.
export interface CloudSession {
  // Signed in: the daemon's cloud token (or none), then every query that failed is fetched again.
  signedIn(jwt: string | null): void;
  // Signed out: the token is dropped without asking for a new one, and the cache emptied.
  signedOut(): void;
  // The hud's sign-out: the token alone is dropped.
  clearToken(): void;
  // Before "auth:logout" goes out: as signed out, and running queries are cancelled too.
  loggingOut(): void;
  // After an integration changed: the signed-in user and the integration lists are fetched again.
  refreshIntegrations(): void;
  // A cloud call answered 401: `request` asks the daemon for a fresh token.
  onRefreshNeeded(request: () => void): () => void;
}

// The local half of signing out: no refresh is asked, running queries stop, the cache empties.
export function clearCloudSession(queries: QueryClient, tokens: ApiTokenHolder = apiTokens): void {
  tokens.requestApiTokenRefresh({ notify: false });
  void queries.cancelQueries();
  queries.clear();
}

export function apiCloudSession(queries: QueryClient, tokens: ApiTokenHolder = apiTokens): CloudSession {
  return {
    signedIn(jwt) {
      const before = tokens.getApiToken();
      const token = jwt ?? before;
      tokens.setApiToken(token);
      // The same token handed back is still the rejected one: refetching would only fail again.
      if (token !== null && token !== before) {
        void queries.refetchQueries({ predicate: (q) => q.state.status === "error" });
      }
    },
    signedOut: () => clearCloudSession(queries, tokens),
    clearToken: () => tokens.requestApiTokenRefresh({ notify: false }),
    loggingOut: () => clearCloudSession(queries, tokens),
    refreshIntegrations() {
      void invalidateKey(queries, keys.me());
      void invalidateKey(queries, keys.allIntegrations());
      void invalidateKey(queries, keys.integrations());
    },
    onRefreshNeeded(request) {
      tokens.setApiTokenRefreshHandler(request);
      return () => tokens.setApiTokenRefreshHandler(null);
    },
  };
}
