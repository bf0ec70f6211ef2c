// The hud page's state beyond its store: the active tab and the names the user gave speakers
// here, and what the page does with the main window's events.

import type { Shell } from "../../shell";
import type { AppStore } from "../../stores/appStore";
import { on, send } from "../../shell/events";
import type { TranscriptLine } from "../../features/recording/transcript";
import { lineLabel } from "../../features/recording/transcript";
import { AnalyticsEvent, type AnalyticsEventName } from "../../lib/reporting/analytics";

export type HudTab = "ask" | "coach" | "transcript";
export const HUD_TABS: readonly HudTab[] = ["ask", "coach", "transcript"];

// The main window applies a rename from the hud only after a round trip, and a sync sent in the
// meantime still carries the old name or none. A name set here therefore wins until the main
// window's labels carry it too; from then on the main window's labels lead again, so a later
// rename made in the main window shows here.
export function mergeLabels(
  incoming: Record<string, string>,
  own: Record<string, string>,
): { labels: Record<string, string>; own: Record<string, string> } {
  const pending: Record<string, string> = {};
  for (const [id, name] of Object.entries(own)) if (incoming[id] !== name) pending[id] = name;
  return { labels: { ...incoming, ...pending }, own: pending };
}

// A speaker line without an id still says where it came from; the microphone is the user.
export function hudLineLabel(line: Pick<TranscriptLine, "source" | "speaker">, labels: Record<string, string>): string {
  return lineLabel(line, labels, { unnamed: "Virtual" })!;
}

export interface HudView {
  tab: HudTab;
}

export interface HudSessionDeps {
  shell: Shell;
  store: AppStore;
  // The signed-in user's query is stale once the main window switched organization or project.
  onOrgProjectChanged: () => void;
  // Analytics of the tab the user looks at.
  track: (event: AnalyticsEventName, properties: Record<string, unknown>) => void;
  report: (error: unknown, message: string) => void;
}

export interface HudSession {
  getSnapshot(): HudView;
  subscribe(listener: () => void): () => void;
  setTab(tab: HudTab): void;
  rename(speakerId: string, name: string): void;
  // Hides the hud and lets the pill take its place.
  close(): Promise<void>;
  start(): () => void;
}

export function createHudSession(deps: HudSessionDeps): HudSession {
  const { shell, store } = deps;
  let view: HudView = { tab: "coach" };
  let own: Record<string, string> = {};
  const listeners = new Set<() => void>();

  const setTab = (tab: HudTab) => {
    if (tab === view.tab) return;
    view = { ...view, tab };
    for (const l of [...listeners]) l();
    deps.track(AnalyticsEvent.VIEW_CHANGED, { screen: "hud", view: tab, path: `hud#${tab}` });
  };

  const onRecording = (p: { recording?: unknown; meetingId?: unknown } | null) => {
    const recording = p?.recording === true;
    const started = recording && !store.getSnapshot().instantMeetingRecording;
    store.update("recording", { instantMeetingRecording: recording, instantMeetingId: typeof p?.meetingId === "string" ? p.meetingId : null });
    // The same event comes again when the service names the meeting; by then the user may have
    // chosen another tab, which stays.
    if (started) return setTab("transcript");
    if (recording) return;
    own = {};
    store.update("recording", { instantMeetingSpeakerLabels: {} });
    store.setInstantMeetingTranscript([]);
    // The questions were about that meeting; the next one starts with an empty thread.
    store.update("chat", { chatThread: [], chatStreaming: false, chatStreamBuffer: "" });
  };

  const onSync = (p: { transcript?: unknown; labels?: unknown } | null) => {
    if (Array.isArray(p?.transcript)) store.setInstantMeetingTranscript(p.transcript);
    const incoming = p?.labels && typeof p.labels === "object" ? (p.labels as Record<string, string>) : {};
    const merged = mergeLabels(incoming, own);
    own = merged.own;
    store.update("recording", { instantMeetingSpeakerLabels: merged.labels });
  };

  return {
    getSnapshot: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setTab,
    rename(speakerId, name) {
      const trimmed = name.trim();
      if (!trimmed) return;
      own = { ...own, [speakerId]: trimmed };
      store.update("recording", (s) => ({ instantMeetingSpeakerLabels: { ...s.instantMeetingSpeakerLabels, [speakerId]: trimmed } }));
      void send(shell, "hud:speaker-rename", { speakerId, name: trimmed });
    },
    async close() {
      try {
        await shell.window.hide();
      } catch (error) {
        deps.report(error, "[hud] hide failed");
      }
      await send(shell, "hud:visibility-changed", { visible: false });
    },
    start() {
      shell.invoke("set_content_protection").catch((error) => deps.report(error, "[screen-protection] unavailable"));
      const stops = [
        on(shell, "hud:instant-meeting-recording", onRecording),
        on(shell, "hud:transcript-sync", onSync),
        on(shell, "hud:org-project-changed", () => deps.onOrgProjectChanged()),
      ];
      return () => stops.forEach((stop) => stop());
    },
  };
}
