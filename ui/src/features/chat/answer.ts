// The chat's answers as the hud keeps them: the message's own members, with the few defaults the
// thread relies on.

import type { ChatAnswer } from "../../stores/appState";

export type QualityTier = "ship" | "warning" | "hold";

export interface PlanStep {
  id?: unknown;
  skill?: string;
  description?: string;
}

export type { ChatAnswer };

export const ANSWER_TYPES = ["answer", "questions", "plan", "clarification", "execution", "stop", "error", "select_object"] as const;
const OPTIONAL = ["content", "plan", "chains", "tools", "questions", "quality_score", "quality_tier", "additional_context", "active_skill", "requested_entity"] as const;

export const SOMETHING_WENT_WRONG = "Something went wrong";

// `type` is the message's answer type ("messageEnd" passes its `response_type`).
export function buildAnswer(message: Record<string, unknown>, type: unknown = message.type): ChatAnswer {
  const answer: ChatAnswer = {
    type: typeof type === "string" && type !== "" ? type : "answer",
    think: typeof message.think === "string" ? message.think : "",
    action: message.action === undefined ? "none" : message.action,
  };
  for (const key of OPTIONAL) if (message[key] !== undefined) answer[key] = message[key];
  return answer;
}

// A "stop" or "error" answer's text: the first of its texts that says something.
export function failedAnswerText(message: Record<string, unknown>): string {
  for (const key of ["think", "message", "content"]) {
    const v = message[key];
    if (typeof v === "string" && v.trim() !== "") return v;
  }
  return SOMETHING_WENT_WRONG;
}

// The members the thread draws, read defensively: the cloud's shapes are not checked on arrival.
const list = (v: unknown): Record<string, unknown>[] =>
  Array.isArray(v) ? v.filter((x): x is Record<string, unknown> => x !== null && typeof x === "object") : [];
const text = (v: unknown) => (typeof v === "string" ? v : "");

export function planOf(answer: ChatAnswer) {
  if (answer.type !== "plan" || answer.plan === null || typeof answer.plan !== "object") return null;
  const plan = answer.plan as Record<string, unknown>;
  const c = typeof plan.confidence === "number" && Number.isFinite(plan.confidence) ? plan.confidence : 0;
  return {
    confidence: Math.round(Math.min(1, Math.max(0, c)) * 100),
    steps: list(plan.steps).map((s) => ({ skill: text(s.skill), description: text(s.description) })),
    suggestions: list(plan.suggestions).map((s) => text(s.text)).filter((t) => t !== ""),
  };
}

export const toolsOf = (answer: ChatAnswer) =>
  list(answer.tools)
    .map((t) => ({ id: typeof t.id === "string" || typeof t.id === "number" ? String(t.id) : "", prompt: text(t.prompt) }))
    .filter((t) => t.prompt.trim() !== "");

export function firstQuestion(answer: ChatAnswer) {
  if (answer.type !== "questions") return null;
  const q = list(answer.questions)[0];
  if (!q) return null;
  return {
    question: text(q.question),
    options: list(q.options)
      .map((o) => ({ label: text(o.label), description: text(o.description) }))
      .filter((o) => o.label.trim() !== ""),
  };
}

export const chainsOf = (answer: ChatAnswer) =>
  list(answer.chains)
    .map((c) => text(c.prompt))
    .filter((p) => p.trim() !== "");

export function tierOf(answer: ChatAnswer): QualityTier | null {
  const t = answer.quality_tier;
  return t === "ship" || t === "warning" || t === "hold" ? t : null;
}
