import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { SendHorizontal, Sparkles } from "lucide-react";
import { browserCloudSocket } from "../../api/cloudSocket";
import { PLATFORM_WS_BASE_URL } from "../../api/origin";
import { apiTokens } from "../../api/token";
import { useApiToken } from "../../api/hooks";
import { useScope } from "../../api/scope";
import { Button, EmptyState, IconButton, TextArea } from "../../components";
import { ThreadMessage } from "../../features/chat/Thread";
import type { TextKey } from "../../i18n";
import { appStore, useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { startMeetingChat, type MeetingChat } from "./meetingChat";
import "../../i18n/chunkTexts/meetings";

export const INPUT_MAX_PX = 120;
const PROMPTS = ["meetings.promptBrief", "meetings.promptActions", "meetings.promptCoaching", "meetings.promptFollowUp", "meetings.promptRisk"] as const satisfies readonly TextKey[];

const threadOf = (s: AppState) => s.meetingChatThread;
const NO_MESSAGES: AppState["meetingChatThread"] = [];
const loadingOf = (s: AppState) => s.meetingChatLoading;
const errorOf = (s: AppState) => s.meetingChatConnectionError;

export function MeetingAskTab({ meetingId }: { meetingId: string }) {
  const { t } = useTranslation();
  const scope = useScope();
  const token = useApiToken();
  const thread = useAppStore(threadOf);
  const loading = useAppStore(loadingOf);
  const error = useAppStore(errorOf);
  const [draft, setDraft] = useState("");
  const chat = useRef<MeetingChat | null>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const ready = scope.ready && token !== null;
  // Read when needed, in the language of that moment, without restarting the chat on a switch.
  const lost = useRef("");
  lost.current = t("meetings.somethingWrong");

  // The thread in the store is the last chat's until this meeting's chat has cleared it: drawn
  // before that, another meeting's answers would show here (and one that fails to draw would
  // follow the user into every meeting).
  const [chatFor, setChatFor] = useState<string | null>(null);
  const shown = chatFor === meetingId ? thread : NO_MESSAGES;

  useEffect(() => {
    setDraft("");
    if (!ready) return;
    const c = startMeetingChat(
      { store: appStore, origin: PLATFORM_WS_BASE_URL, open: browserCloudSocket, token: () => apiTokens.getApiToken(), lostText: () => lost.current },
      { orgName: scope.orgName, projectName: scope.projectName },
      meetingId,
    );
    chat.current = c;
    setChatFor(meetingId);
    return () => {
      c.stop();
      chat.current = null;
    };
  }, [ready, scope.orgName, scope.projectName, meetingId]);

  useLayoutEffect(() => {
    const el = input.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.min(el.scrollHeight, INPUT_MAX_PX)}px`;
  }, [draft]);
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: "end" });
  }, [shown.length]);

  const send = () => {
    const text = draft.trim();
    if (!text || loading || !chat.current) return;
    if (!chat.current.ask(text)) return;
    appStore.addMeetingQuestion(text);
    setDraft("");
  };
  const onKey = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      send();
    }
  };
  return (
    <section className="meeting-ask" aria-label={t("meetings.tabAsk")}>
      {shown.length === 0 ? (
        <EmptyState
          icon={<Sparkles />}
          title={t("meetings.askTitle")}
          description={t("meetings.askSubtitle")}
          action={
            <div className="meeting-actions meeting-wrap">
              {PROMPTS.map((p) => (
                <Button key={p} size="sm" onClick={() => setDraft(t(p))}>
                  {t(p)}
                </Button>
              ))}
            </div>
          }
        />
      ) : (
        <div className="meeting-thread" aria-live="polite">
          {shown.map((m, i) => (
            <ThreadMessage key={i} message={m} ask={setDraft} streaming={false} />
          ))}
          {loading && <p className="meeting-muted">{t("meetings.thinking")}</p>}
          <div ref={end} />
        </div>
      )}
      {error && (
        <p className="meeting-muted" role="status">
          {t("meetings.chatUnavailable")}
        </p>
      )}
      <div className="meeting-ask-input">
        <TextArea
          ref={input}
          rows={1}
          aria-label={t("meetings.askLabel")}
          placeholder={t("meetings.askPlaceholder")}
          value={draft}
          disabled={error !== null}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={onKey}
        />
        <IconButton label={t("meetings.send")} icon={<SendHorizontal />} variant="primary" disabled={error !== null || loading || draft.trim() === ""} onClick={send} />
      </div>
    </section>
  );
}
