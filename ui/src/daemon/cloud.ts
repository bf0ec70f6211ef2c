// What the daemon clients ask of the cloud side: the cloud token the daemon hands over, and the
// query cache that depends on it (ui/src/api/cloudSession.ts).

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
