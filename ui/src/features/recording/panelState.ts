// The recording panel's state and its defaults, and how a native rejection reads.

import { i18n } from "../../i18n";
import { freshSessionView, type SessionView } from "./audioEvents";
import * as N from "./notes";
import { MODEL, type Provider } from "./providers";
import "../../i18n/chunkTexts/recording";

export type TextSize = "small" | "medium" | "large";

export interface PanelState extends SessionView, N.NotesState {
  title: string;
  hasSession: boolean;
  starting: boolean;
  elapsed: number;
  sourceLang: string;
  model: string;
  provider: Provider;
  textSize: TextSize;
  transcribeEnabled: boolean;
  speakerLabels: Record<string, string>;
}

export const NEXT_SIZE: Record<TextSize, TextSize> = { small: "medium", medium: "large", large: "small" };

export function initialState(): PanelState {
  return {
    ...freshSessionView(),
    ...N.noNotes(),
    title: i18n.t("recording.untitledMeeting"),
    hasSession: false,
    starting: false,
    elapsed: 0,
    sourceLang: "multi",
    model: MODEL,
    provider: "deepgram",
    textSize: "medium",
    transcribeEnabled: true,
    speakerLabels: {},
  };
}

// A native rejection as the user should read it.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return JSON.stringify(error);
}

