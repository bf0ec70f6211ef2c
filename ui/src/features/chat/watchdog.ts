// A stream that stops growing is ended: after 30 s without a new character the buffer so far
// becomes the answer and the main window is told that something went wrong.
import type { AppStore } from "../../stores/appStore";
import { i18n } from "../../i18n";

export const STALL_MS = 30_000;

export function watchStream(store: AppStore, onStall: (message: string) => void, now: () => number = Date.now): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let watchedLength = -1;

  const fire = () => {
    timer = undefined;
    watchedLength = -1;
    const s = store.getSnapshot();
    if (!s.chatStreaming) return;
    store.update("chat", (st) => ({
      chatThread: [...st.chatThread, { role: "quor", text: st.chatStreamBuffer, timestamp: now() }],
      chatStreaming: false,
      chatStreamBuffer: "",
    }));
    onStall(i18n.t("common.somethingWrong"));
  };

  const check = () => {
    const s = store.getSnapshot();
    if (!s.chatStreaming) {
      clearTimeout(timer);
      timer = undefined;
      watchedLength = -1;
      return;
    }
    if (s.chatStreamBuffer.length === watchedLength && timer) return;
    watchedLength = s.chatStreamBuffer.length;
    clearTimeout(timer);
    timer = setTimeout(fire, STALL_MS);
  };

  check();
  const unsubscribe = store.subscribe(check);
  return () => {
    unsubscribe();
    clearTimeout(timer);
  };
}
