// The notification window's pending pop-ups, fed by its own socket and by the main window's relays.
import type { Message } from "./protocol";
import type { PopupKind } from "./notificationHandlers";

export interface Popup {
  kind: PopupKind;
  message: Message;
}

// The window shows the newest few; older ones are dropped rather than piling up unseen.
export const INBOX_MAX = 20;

export interface Inbox {
  push(popup: Popup): void;
  list(): readonly Popup[];
  subscribe(listener: () => void): () => void;
}

export function createInbox(): Inbox {
  let items: readonly Popup[] = [];
  const listeners = new Set<() => void>();
  return {
    push(popup) {
      items = [...items, popup].slice(-INBOX_MAX);
      for (const l of [...listeners]) l();
    },
    list: () => items,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
