// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QueryClientProvider } from "@tanstack/react-query";
import { createQueryClient } from "../../api/query";
import { platformClient } from "../../api/clients";
import { apiTokens, createApiTokenHolder } from "../../api/token";
import { createAppStore } from "../../stores/appStore";
import { createMockShellHost, createShell, setShell } from "../../shell";
import { fakeSockets } from "../../test/fakeSocket";
import { createHudAssistant, HudAssistantContext } from "./assistant";
import { HudAssistant } from "./HudAssistant";

// The hud page loads hidden at every start. Its profile request is its own, beside the main
// window's: while no meeting runs it has no use for the profile and must not ask for it.
describe("the hud's profile", () => {
  let profileRequests: number;
  beforeEach(() => {
    vi.useFakeTimers();
    profileRequests = 0;
    setShell(createShell(createMockShellHost().window("hud")));
    platformClient.setConfig({
      fetch: (async (request: Request) => {
        if (new URL(request.url).pathname !== "/v1/me") return new Response("{}", { status: 404 });
        profileRequests += 1;
        return new Response(JSON.stringify({ message: "unavailable" }), { status: 500, headers: { "Content-Type": "application/json" } });
      }) as typeof fetch,
    });
    apiTokens.setApiToken("tok");
  });
  afterEach(() => {
    apiTokens.setApiToken(null);
    platformClient.setConfig({ fetch: undefined });
    setShell(undefined);
    vi.useRealTimers();
  });

  it("is asked for only once a meeting runs, and then as the profile's retry rule says", async () => {
    const store = createAppStore((cb) => cb());
    const tokens = createApiTokenHolder();
    tokens.setApiToken("tok");
    const assistant = createHudAssistant({ store, tokens, origin: "ws://cloud.test", open: fakeSockets().factory, emit: async () => undefined });
    render(
      <QueryClientProvider client={createQueryClient()}>
        <HudAssistantContext.Provider value={assistant}>
          <HudAssistant />
        </HudAssistantContext.Provider>
      </QueryClientProvider>,
    );
    for (let i = 0; i < 10; i++) await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(profileRequests).toBe(0);

    act(() => store.setState({ meetingId: "m-1" }));
    for (let i = 0; i < 10; i++) await act(() => vi.advanceTimersByTimeAsync(1000));
    // The first request and the family's two retries.
    expect(profileRequests).toBe(3);
  });
});
