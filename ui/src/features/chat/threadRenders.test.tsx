// @vitest-environment jsdom
// What a streamed token costs the thread: the earlier answers are not parsed again.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { createApiTokenHolder } from "../../api/token";
import { createMockShellHost, createShell, setShell } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import { fakeSockets } from "../../test/fakeSocket";
import { renderScreen } from "../../test/renderScreen";
import { createHudAssistant, HudAssistantContext } from "../coaching/assistant";
import { AskTab } from "./AskTab";
import { markdownFits } from "./markdownBounds";

// Every parse of an answer asks the bounds first: their calls count the parses.
vi.mock("./markdownBounds", async (real) => {
  const actual = await real<typeof import("./markdownBounds")>();
  return { ...actual, markdownFits: vi.fn(actual.markdownFits) };
});

describe("the ask tab while an answer streams", () => {
  it("parses thirty earlier answers once, not again on each of 100 tokens", () => {
    const host = createMockShellHost();
    setShell(createShell(host.window("hud")));
    const store = createAppStore((cb) => cb());
    const tokens = createApiTokenHolder();
    tokens.setApiToken("tok");
    const net = fakeSockets();
    const assistant = createHudAssistant({ store, tokens, origin: "ws://cloud.test", open: net.factory, emit: async () => undefined, uuid: () => "s-1" });
    renderScreen(<HudAssistantContext.Provider value={assistant}>{<AskTab />}</HudAssistantContext.Provider>, { window: "hud", host, daemon: false });
    const answers = Array.from({ length: 30 }, (_, i) => ({ role: "quor" as const, text: `Answer ${i} with **bold** words`, timestamp: i }));
    act(() => store.setState({ chatThread: answers, chatStreaming: true, chatStreamBuffer: "" }));
    const parses = vi.mocked(markdownFits);
    expect(parses.mock.calls.length).toBe(30);
    parses.mockClear();
    for (let i = 0; i < 100; i++) act(() => store.appendChatToken(`t${i} `));
    expect(parses.mock.calls.length).toBe(0);
    expect(document.querySelector("[data-streaming]")?.textContent).toContain("t99");
    setShell(undefined);
  });
});
