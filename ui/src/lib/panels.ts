// The shell's navigation works on panel names; these rules tie them to paths.

export const PANELS = ["home", "chat", "meetings", "scheduling", "accounts", "users", "tasks", "deals", "settings", "audio"] as const;
export type Panel = (typeof PANELS)[number];

export const SIDEBAR_PANELS: readonly Panel[] = ["home", "meetings", "scheduling", "accounts", "users", "tasks", "deals", "settings"];

const DETAIL_PANELS: readonly Panel[] = ["accounts", "users", "tasks", "deals", "meetings"];

export const isPanel = (v: unknown): v is Panel => PANELS.includes(v as Panel);

export const panelRoute = (panel: Panel): string => (panel === "home" ? "/" : `/${panel}`);

// The list panel a detail path belongs to, if it is one.
export function detailPanel(path: string): Panel | null {
  return DETAIL_PANELS.find((p) => path.startsWith(`/${p}/`)) ?? null;
}

export const isDetailRoute = (path: string) => detailPanel(path) !== null;

export function panelOfPath(path: string): Panel | null {
  if (path === "/") return "home";
  const detail = detailPanel(path);
  if (detail) return detail;
  const name = path.slice(1);
  return isPanel(name) ? name : null;
}

export function wantedRoute(activePanel: string | null, phase: string): string {
  if (activePanel && isPanel(activePanel)) return panelRoute(activePanel);
  return phase === "RECORDING" ? "/meetings" : "/";
}

export interface ViewInputs {
  instantMeetingOpen: boolean;
  instantMeetingRecording: boolean;
  activePanel: string | null;
  phase: string;
}

export function displayedView(s: ViewInputs): string {
  if (s.instantMeetingOpen || s.instantMeetingRecording) return "meetings";
  if (s.activePanel) return s.activePanel;
  return s.phase === "RECORDING" ? "meetings" : "home";
}

// One step of the panel-to-route rule: where to go (replacing the entry), or nowhere.
export function syncTarget(input: {
  path: string;
  previousPath: string | null;
  activePanel: string | null;
  phase: string;
  pending: string | null;
}): string | null {
  if (input.path.startsWith("/onboarding")) return null;
  const wanted = wantedRoute(input.activePanel, input.phase);
  const wantedPanel = panelOfPath(wanted);
  if (wantedPanel && detailPanel(input.path) === wantedPanel) return null;
  if (input.previousPath !== null && input.previousPath !== input.path && isDetailRoute(input.path)) return null;
  if (input.path === wanted || input.pending === wanted) return null;
  return wanted;
}

// The route-to-panel rule after a path change: the pending mark to keep, and the panel to set.
export function afterPathChange(path: string, pending: string | null): { pending: null; setPanel?: Panel | null } {
  if (pending !== null) return { pending: null };
  const panel = panelOfPath(path);
  if (!panel) return { pending: null };
  return { pending: null, setPanel: panel === "home" ? null : panel };
}
