import { useSyncExternalStore } from "react";
import { apiTokens } from "./token";

// The page's cloud token, re-rendering when it is set or cleared.
export function useApiToken(): string | null {
  return useSyncExternalStore(apiTokens.subscribeApiToken, apiTokens.getApiToken, apiTokens.getApiToken);
}
