// @vitest-environment jsdom
// What 100 streamed tokens cost the hud's Ask tab with no earlier answers and after thirty answers
// of about 4 KB each: earlier messages are drawn once, so the two should be close.
//   cd ui && npx vitest bench --run src/features/chat/streaming.bench.tsx
import { act, render } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { createI18n } from "../../i18n";
import { bench, describe } from "vitest";
import { createApiTokenHolder } from "../../api/token";
import { createMockShellHost, createShell, setShell } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import type { ChatMessage } from "../../stores/appState";
import { fakeSockets } from "../../test/fakeSocket";
import { createHudAssistant, HudAssistantContext } from "../coaching/assistant";
import { AskTab } from "./AskTab";

const PARAGRAPH = "The **budget** for the next quarter stays as agreed; *Ann* follows up with [the notes](https://example.com/n).\n\n- one point\n- another point\n\n";
const answer = (i: number): ChatMessage => ({ role: "quor", text: `Answer ${i}\n\n${PARAGRAPH.repeat(Math.ceil(4096 / PARAGRAPH.length))}`, timestamp: i });

// The tab mounted once per case, its thread set and an answer streaming; each run appends 100
// tokens to that answer and times only them.
function streamAfter(earlier: number): () => void {
  setShell(createShell(createMockShellHost().window("hud")));
  const store = createAppStore((cb) => cb());
  const tokens = createApiTokenHolder();
  tokens.setApiToken("tok");
  const assistant = createHudAssistant({ store, tokens, origin: "ws://cloud.test", open: fakeSockets().factory, emit: async () => undefined, uuid: () => "s-1" });
  render(
    <I18nextProvider i18n={createI18n()}>
      <HudAssistantContext.Provider value={assistant}>
        <AskTab />
      </HudAssistantContext.Provider>
    </I18nextProvider>,
  );
  act(() => store.setState({ chatThread: Array.from({ length: earlier }, (_, i) => answer(i)), chatStreaming: true, chatStreamBuffer: "" }));
  return () => {
    for (let i = 0; i < 100; i++) act(() => store.appendChatToken(`token${i} `));
  };
}

const none = streamAfter(0);
const thirty = streamAfter(30);

describe("100 streamed tokens", () => {
  bench("with no earlier answers", none, { iterations: 10, warmupIterations: 2 });
  bench("after thirty answers of 4 KB", thirty, { iterations: 10, warmupIterations: 2 });
});
