// The coach tab: the latest sentiment, then the coaching items as they arrive, or what the
// coaching socket is doing.
import { useTranslation } from "react-i18next";
import type { TextKey } from "../../i18n";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { useHudAssistant } from "./assistant";
import { COACHING_UNAVAILABLE } from "./controller";
import type { Sentiment } from "./coachingSocket";
import { scrollToEnd, useFollowBottom } from "../recording/followedList";
import "../chat/assistant.css";
import "../../i18n/chunkTexts/assistant";

const SENTIMENTS = ["positive", "neutral", "negative"] as const;
const SENTIMENT_KEYS = {
  positive: "assistant.coach.sentiment.positive",
  neutral: "assistant.coach.sentiment.neutral",
  negative: "assistant.coach.sentiment.negative",
} as const satisfies Record<(typeof SENTIMENTS)[number], TextKey>;
const HIGHLIGHTED = ["ACTION", "STRATEGY"];

const sentimentOf = (s: AppState) => s.coachingSentiment;
const itemsOf = (s: AppState) => s.coachingItems;
const statusOf = (s: AppState) => s.coachingStatus;
const errorOf = (s: AppState) => s.coachingErrorMessage;

function SentimentBadge({ sentiment }: { sentiment: Sentiment }) {
  const { t } = useTranslation();
  const value = SENTIMENTS.find((v) => v === sentiment.value) ?? "neutral";
  return (
    <div className="coach-sentiment" data-sentiment={value} role="status">
      <span className="coach-sentiment-label">{t(SENTIMENT_KEYS[value])}</span>
      {sentiment.trigger && <span className="coach-sentiment-trigger">{sentiment.trigger}</span>}
      <span className="coach-sentiment-score">{Math.round(sentiment.score * 100)}%</span>
    </div>
  );
}

export function CoachTab() {
  const { t } = useTranslation();
  const assistant = useHudAssistant();
  const sentiment = useAppStore(sentimentOf, assistant.store);
  const items = useAppStore(itemsOf, assistant.store);
  const status = useAppStore(statusOf, assistant.store);
  const error = useAppStore(errorOf, assistant.store);
  const list = useFollowBottom<HTMLOListElement>(scrollToEnd(false), items.length);

  let body;
  if (status === "error") {
    body = (
      <div className="coach-error" role="alert">
        <p>{!error || error === COACHING_UNAVAILABLE ? t("assistant.coach.unavailable") : error}</p>
        <button type="button" onClick={() => assistant.coaching.retry()}>
          {t("assistant.coach.retry")}
        </button>
      </div>
    );
  } else if (status === "ready" && items.length === 0) {
    body = <p className="coach-empty">{t("assistant.coach.empty")}</p>;
  } else if (status === "ready") {
    body = (
      <>
        <ol ref={list.ref} className="coach-items" data-coach-items>
          {items.map((item) => {
            const type = item.coaching_type.toUpperCase();
            return (
              <li key={item.id} className="coach-item" data-highlight={HIGHLIGHTED.includes(type) ? type.toLowerCase() : undefined}>
                <span className="coach-item-type">{type}</span>
                <p className="coach-item-text">{item.coaching_text}</p>
              </li>
            );
          })}
        </ol>
        {!list.follow && (
          <button type="button" className="scroll-to-bottom" onClick={list.toBottom}>
            {t("assistant.scrollToBottom")}
          </button>
        )}
      </>
    );
  } else {
    body = <p className="coach-connecting">{t("assistant.coach.connecting")}</p>;
  }

  return (
    <section className="coach-tab" data-coaching-status={status} aria-label={t("assistant.coach.title")}>
      {sentiment && <SentimentBadge sentiment={sentiment} />}
      {body}
    </section>
  );
}
