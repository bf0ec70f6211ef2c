// The hud's socket diagnostics go to the main window's debug log as shell events. They never carry
// an address or a token: every text is redacted on the way out.
import { redactSecretsDeep } from "../../lib/reporting";
import type { EventSender } from "../../shell/events";

export type Direction = "→" | "←" | "✕" | "session";
export type Diagnose = (label: string, data: unknown, direction: Direction) => void;

export const COACHING_DIAGNOSTIC = "hud:coaching-diagnostic";
export const CHAT_DIAGNOSTIC = "hud:chat-diagnostic";

export function diagnosticsTo(emit: EventSender, event: typeof COACHING_DIAGNOSTIC | typeof CHAT_DIAGNOSTIC): Diagnose {
  return (label, data, direction) => {
    void emit(event, { label, data: redactSecretsDeep(data), direction }).catch(() => undefined);
  };
}

// What the controllers say each time they look at their inputs: enough to tell why nothing connects.
export function effectCheck(inputs: { hasToken: boolean; meetingId: string | null; orgName: string | null; projectName: string | null }) {
  return {
    hasToken: inputs.hasToken,
    hasMeetingId: Boolean(inputs.meetingId),
    orgName: inputs.orgName || "(empty)",
    projectName: inputs.projectName || "(empty)",
  };
}
