// The notification window's one card: its timers, the answers it sends to the daemon, and the
// question asked while another recording runs. Window operations and sends come in as functions,
// so the rules run under fake timers without a shell.
import type { PopupKind } from "../../daemon/notificationHandlers";
import type { Message } from "../../daemon/protocol";
import type { Send } from "../../daemon/messages";
import { AUTO_DISMISS_MS, buildCard, countdownAt, noticeKey, type Card } from "./cards";

// The fade-out runs before the window goes.
export const HIDE_DELAY_MS = 200;
export const COUNTDOWN_TICK_MS = 1000;
// A notice seen again within this time is the same one delivered twice (own socket and the main
// window's relay), not a new one.
export const DUPLICATE_WINDOW_MS = 60_000;

export const TAKE_NOTES = "take-notes";
export const REQUEST_STOP_EVENT = "instant-meeting:request-stop";

export interface CardView {
  card: Card | null;
  visible: boolean;
  recording: boolean;
  confirming: boolean;
  countdown: string | undefined;
}

export interface ControllerDeps {
  send: Send;
  // The main window's stop request for the running recording.
  requestStop(): void;
  // The desktop notification for a new card; not awaited.
  notify(card: Card): void;
  showWindow(): void;
  hideWindow(): void;
  now?: () => number;
}

export interface NotificationController {
  show(kind: PopupKind, message: Message): void;
  setRecording(recording: boolean): void;
  // The card's main button.
  act(): void;
  // The answers to the question asked while recording.
  confirmStop(): void;
  cancelConfirm(): void;
  // The close button: nothing goes to the daemon.
  close(): void;
  view(): CardView;
  subscribe(listener: () => void): () => void;
  stop(): void;
}

type Timer = ReturnType<typeof setTimeout>;

export function createNotificationController(deps: ControllerDeps): NotificationController {
  const now = deps.now ?? Date.now;
  let view: CardView = { card: null, visible: false, recording: false, confirming: false, countdown: undefined };
  let autoDismiss: Timer | undefined;
  let hide: Timer | undefined;
  let countdown: ReturnType<typeof setInterval> | undefined;
  const seen = new Map<string, number>();
  const listeners = new Set<() => void>();

  const update = (patch: Partial<CardView>) => {
    view = { ...view, ...patch };
    for (const l of [...listeners]) l();
  };

  const cancelTimers = () => {
    clearTimeout(autoDismiss);
    clearTimeout(hide);
    clearInterval(countdown);
    autoDismiss = hide = countdown = undefined;
  };

  const isRepeat = (card: Card) => {
    const at = now();
    for (const [key, when] of seen) if (at - when >= DUPLICATE_WINDOW_MS) seen.delete(key);
    const key = noticeKey(card);
    if (seen.has(key)) return true;
    seen.set(key, at);
    return false;
  };

  const dismiss = (answered: boolean) => {
    const card = view.card;
    cancelTimers();
    update({ visible: false, confirming: false });
    if (answered && card?.id) deps.send({ type: "notification:dismiss", meetingId: card.id });
    hide = setTimeout(() => {
      hide = undefined;
      update({ card: null, countdown: undefined });
      deps.hideWindow();
    }, HIDE_DELAY_MS);
  };

  const perform = () => {
    const id = view.card?.id;
    if (!id) return dismiss(false);
    deps.send({ type: "notification:action", meetingId: id, action: TAKE_NOTES });
    dismiss(true);
  };

  const startCountdown = (card: Card) => {
    const tick = () => {
      const text = countdownAt(card, now());
      if (text === undefined) {
        clearInterval(countdown);
        countdown = undefined;
      }
      if (text !== view.countdown) update({ countdown: text });
    };
    countdown = setInterval(tick, COUNTDOWN_TICK_MS);
    tick();
  };

  return {
    show(kind, message) {
      const card = buildCard(kind, message);
      // A second delivery of the notice would raise a second desktop notification and throw
      // away the user's half-answered question; it changes nothing.
      if (isRepeat(card)) return;
      deps.notify(card);
      cancelTimers();
      update({ card, visible: true, confirming: false, countdown: undefined });
      deps.showWindow();
      autoDismiss = setTimeout(() => {
        autoDismiss = undefined;
        dismiss(false);
      }, AUTO_DISMISS_MS[card.type]);
      startCountdown(card);
    },
    setRecording(recording) {
      // With the recording over there is nothing left to stop.
      update(recording ? { recording } : { recording, confirming: false });
    },
    act() {
      if (!view.card || !view.visible) return;
      if (!view.recording) return perform();
      // The card now waits for the user's answer, however long that takes.
      clearTimeout(autoDismiss);
      autoDismiss = undefined;
      update({ confirming: true });
    },
    confirmStop() {
      if (!view.card || !view.confirming) return;
      deps.requestStop();
      perform();
    },
    cancelConfirm() {
      if (view.confirming) update({ confirming: false });
    },
    close() {
      if (view.card && view.visible) dismiss(false);
    },
    view: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    stop() {
      cancelTimers();
    },
  };
}
