import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { apiCloudSession } from "./cloudSession";
import { createApiTokenHolder } from "./token";

function setup() {
  let now = 100_000;
  const tokens = createApiTokenHolder(() => now);
  const queries = new QueryClient();
  const refetch = vi.spyOn(queries, "refetchQueries").mockResolvedValue();
  const session = apiCloudSession(queries, tokens);
  return { tokens, queries, refetch, session, later: (ms: number) => (now += ms) };
}

describe("the daemon clients' cloud session", () => {
  it("refetches failed queries only when the daemon hands over a different token", () => {
    const { tokens, refetch, session } = setup();
    session.signedIn("t1");
    expect(tokens.getApiToken()).toBe("t1");
    expect(refetch).toHaveBeenCalledTimes(1);
    session.signedIn("t1");
    session.signedIn(null); // signed in without a token keeps the one held
    expect(tokens.getApiToken()).toBe("t1");
    expect(refetch).toHaveBeenCalledTimes(1);
    session.signedIn("t2");
    expect(refetch).toHaveBeenCalledTimes(2);
  });

  it("asks the daemon for a fresh token through the holder's spacing, until the request is removed", () => {
    const { tokens, session, later } = setup();
    const request = vi.fn();
    const remove = session.onRefreshNeeded(request);
    tokens.requestApiTokenRefresh();
    tokens.requestApiTokenRefresh();
    expect(request).toHaveBeenCalledTimes(1);
    tokens.setApiToken("t3");
    later(5000);
    tokens.requestApiTokenRefresh();
    expect(request).toHaveBeenCalledTimes(2);
    remove();
    tokens.setApiToken("t4");
    later(5000);
    tokens.requestApiTokenRefresh();
    expect(request).toHaveBeenCalledTimes(2);
  });

  it("drops the token and empties the cache on sign-out without asking for a new token", () => {
    const { tokens, queries, session } = setup();
    const request = vi.fn();
    session.onRefreshNeeded(request);
    session.signedIn("t1");
    queries.setQueryData(["x"], 1);
    session.signedOut();
    expect(tokens.getApiToken()).toBeNull();
    expect(queries.getQueryData(["x"])).toBeUndefined();
    expect(request).not.toHaveBeenCalled();
  });
});
