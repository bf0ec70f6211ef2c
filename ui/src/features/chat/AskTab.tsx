// The ask tab: suggested prompts until the first question, then the thread; questions go to the
// chat controller and the answer ends the stream the question started.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../../i18n";
import { Sparkles, SendHorizontal } from "lucide-react";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { useHudAssistant } from "../coaching/assistant";
import { ThreadMessage } from "./Thread";
import "./assistant.css";
import "../../i18n/chunkTexts/assistant";

export const INPUT_MAX_PX = 120;
const PROMPTS = [
  "assistant.ask.prompts.executiveBrief",
  "assistant.ask.prompts.actionItems",
  "assistant.ask.prompts.coachingReview",
  "assistant.ask.prompts.followUpEmail",
  "assistant.ask.prompts.dealRisk",
] as const satisfies readonly TextKey[];

const threadOf = (s: AppState) => s.chatThread;
const streamingOf = (s: AppState) => s.chatStreaming;
const bufferOf = (s: AppState) => s.chatStreamBuffer;

export function AskTab() {
  const { t } = useTranslation();
  const assistant = useHudAssistant();
  const { store } = assistant;
  const thread = useAppStore(threadOf, store);
  const streaming = useAppStore(streamingOf, store);
  const buffer = useAppStore(bufferOf, store);
  const [draft, setDraft] = useState("");
  const input = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);

  // One function for as long as the assistant stays, so that the thread's messages are not drawn
  // again for a new one on every token.
  const ask = useCallback(
    (raw: string) => {
      const text = raw.trim();
      if (!text || store.getSnapshot().chatStreaming) return false;
      // Nothing went out (no chat socket before the meeting is named): not shown as asked, and
      // the question stays in the box.
      if (!assistant.chat.ask(text)) return false;
      store.update("chat", (s) => ({
        chatThread: [...s.chatThread, { role: "rep", text, timestamp: Date.now() }],
        chatStreaming: true,
        chatStreamBuffer: "",
      }));
      return true;
    },
    [assistant, store],
  );
  const send = () => {
    if (ask(draft)) setDraft("");
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      send();
    }
  };

  useLayoutEffect(() => {
    const el = input.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.min(el.scrollHeight, INPUT_MAX_PX)}px`;
  }, [draft]);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [thread.length, streaming, buffer]);

  const empty = thread.length === 0 && !streaming;
  return (
    <section className="ask-tab" aria-label={t("assistant.ask.title")}>
      {empty ? (
        <div className="ask-welcome">
          <Sparkles aria-hidden className="ask-mark" />
          <h3>{t("assistant.ask.heading")}</h3>
          <p>{t("assistant.ask.pitch")}</p>
          <div className="ask-prompts">
            {PROMPTS.map((p) => (
              <button
                key={p}
                type="button"
                onClick={() => {
                  setDraft(t(p));
                  input.current?.focus();
                }}
              >
                {t(p)}
              </button>
            ))}
          </div>
        </div>
      ) : (
        <div className="chat-thread" data-chat-thread>
          {thread.map((m, i) => (
            <ThreadMessage key={i} message={m} ask={ask} streaming={streaming} />
          ))}
          {streaming && (
            <div className="chat-message" data-role="assistant" data-streaming>
              <span className="chat-author">{t("assistant.ask.assistant")}</span>
              <div className="chat-bubble">
                {buffer ? (
                  buffer
                ) : (
                  <span className="chat-dots" role="status" aria-label={t("assistant.ask.thinking")}>
                    <span />
                    <span />
                    <span />
                  </span>
                )}
              </div>
            </div>
          )}
          <div ref={end} />
        </div>
      )}
      <div className="ask-input">
        <textarea
          ref={input}
          rows={1}
          value={draft}
          placeholder={t("assistant.ask.placeholder")}
          aria-label={t("assistant.ask.placeholder")}
          onChange={(e) => setDraft(e.currentTarget.value)}
          onKeyDown={onKey}
          style={{ maxHeight: INPUT_MAX_PX }}
        />
        <button type="button" aria-label={t("assistant.ask.send")} disabled={draft.trim() === "" || streaming} onClick={send}>
          <SendHorizontal aria-hidden />
        </button>
      </div>
    </section>
  );
}
