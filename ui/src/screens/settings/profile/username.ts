// What the username field says, and whether leaving it saves: only a text whose own availability
// answer says free is saved.

export type UsernameNote = "taken" | "checking" | "hint";

export interface UsernameCheckState {
  // The text as typed, the last saved username, and the text the check last asked about.
  text: string;
  saved: string;
  // True while the pause after the last keystroke runs.
  pausing: boolean;
  fetching: boolean;
  // The answer for the asked text: true taken, false free, undefined not known.
  busy: boolean | undefined;
}

// Whether the text needs asking at all.
export function needsCheck(text: string, saved: string): boolean {
  const trimmed = text.trim();
  return trimmed !== "" && trimmed !== saved;
}

export function usernameNote(s: UsernameCheckState): UsernameNote {
  if (!needsCheck(s.text, s.saved)) return "hint";
  if (s.pausing || s.fetching) return "checking";
  return s.busy === true ? "taken" : "hint";
}

// Given the answer for exactly this text (null when the check failed), whether to save it.
export function shouldSave(text: string, saved: string, answer: { busy?: unknown } | null): boolean {
  if (!needsCheck(text, saved) || answer === null) return false;
  return answer.busy !== true;
}
