// The chat thread: the user's questions and the assistant's answers with what an answer offers
// next (a plan, tools, options of its first question, follow-up prompts).
import { memo } from "react";
import { useTranslation } from "react-i18next";
import type { ChatMessage } from "../../stores/appState";
import { chainsOf, firstQuestion, planOf, tierOf, toolsOf, type ChatAnswer, type QualityTier } from "./answer";
import type { TextKey } from "../../i18n";
import "../../i18n/chunkTexts/assistant";

const TIER_KEYS = { ship: "assistant.ask.tier.ship", warning: "assistant.ask.tier.warning", hold: "assistant.ask.tier.hold" } as const satisfies Record<QualityTier, TextKey>;
import { Markdown } from "./Markdown";
import { MessageBoundary } from "./MessageBoundary";

const answerOf = (m: ChatMessage) => (m.answer && typeof m.answer === "object" ? (m.answer as ChatAnswer) : null);

function Offers({ answer, ask, disabled }: { answer: ChatAnswer; ask(text: string): void; disabled: boolean }) {
  const { t } = useTranslation();
  const plan = planOf(answer);
  const tools = toolsOf(answer);
  const question = firstQuestion(answer);
  const chains = chainsOf(answer);
  return (
    <>
      {plan && (
        <div className="chat-plan" data-plan>
          <h4>{t("assistant.ask.plan")}</h4>
          <p>{t("assistant.ask.confidence", { value: plan.confidence })}</p>
          <div className="chat-plan-bar" role="presentation">
            <div style={{ width: `${plan.confidence}%` }} />
          </div>
          <ol>
            {plan.steps.map((s, i) => (
              <li key={i}>
                <strong>{s.skill}</strong> {s.description}
              </li>
            ))}
          </ol>
          {plan.suggestions.length > 0 && (
            <ul>
              {plan.suggestions.map((s, i) => (
                <li key={i}>{s}</li>
              ))}
            </ul>
          )}
        </div>
      )}
      {tools.length > 0 && (
        <div className="chat-offers" data-tools>
          {tools.map((tool, i) => (
            <button key={i} type="button" disabled={disabled} onClick={() => ask(tool.prompt)}>
              {tool.id && <span className="chat-tool-id">{tool.id}</span>} {tool.prompt}
            </button>
          ))}
        </div>
      )}
      {question && question.options.length > 0 && (
        <div className="chat-offers" data-options>
          <p>{t("assistant.ask.selectOption")}</p>
          {question.options.map((o, i) => (
            <button key={i} type="button" disabled={disabled} onClick={() => ask(o.label)}>
              {o.label}
              {o.description && ` — ${o.description}`}
            </button>
          ))}
        </div>
      )}
      {chains.length > 0 && (
        <div className="chat-offers" data-chains>
          <p>{t("assistant.ask.followUp")}</p>
          {chains.map((c, i) => (
            <button key={i} type="button" disabled={disabled} onClick={() => ask(c)}>
              {c}
            </button>
          ))}
        </div>
      )}
    </>
  );
}

interface MessageProps {
  message: ChatMessage;
  ask(text: string): void;
  streaming: boolean;
}

// A message draws again only when it changes: while an answer streams in, the earlier ones are not
// parsed again on every token. Each has a boundary of its own, so one that fails to draw leaves
// the thread.
export const ThreadMessage = memo(
  function ThreadMessage(props: MessageProps) {
    return (
      <MessageBoundary text={props.message.text}>
        <MessageView {...props} />
      </MessageBoundary>
    );
  },
  (a, b) => a.ask === b.ask && a.streaming === b.streaming && sameMessage(a.message, b.message),
);

const sameMessage = (a: ChatMessage, b: ChatMessage) =>
  a === b || (a.role === b.role && a.text === b.text && a.timestamp === b.timestamp && a.answer === b.answer);

function MessageView({ message, ask, streaming }: MessageProps) {
  const { t } = useTranslation();
  if (message.role === "rep") {
    return (
      <div className="chat-message" data-role="user">
        <span className="chat-author">{t("assistant.ask.you")}</span>
        <div className="chat-bubble">{message.text}</div>
      </div>
    );
  }
  const answer = answerOf(message);
  const tier = answer ? tierOf(answer) : null;
  const text = message.text || (answer && firstQuestion(answer)?.question) || "";
  return (
    <div className="chat-message" data-role="assistant">
      <span className="chat-author">
        {t("assistant.ask.assistant")}
        {tier && (
          <span className="chat-tier" data-tier={tier}>
            {t(TIER_KEYS[tier])}
          </span>
        )}
      </span>
      {text && (
        <div className="chat-bubble">
          <Markdown text={text} />
        </div>
      )}
      {answer && <Offers answer={answer} ask={ask} disabled={streaming} />}
    </div>
  );
}
