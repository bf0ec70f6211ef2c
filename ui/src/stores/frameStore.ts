// The page's one store with its whole surface, for the daemon handlers and the frame (app/); the
// lint suite keeps every other folder to `appStore`.
import { onPageReset } from "../lib/pageReset";
import { defaultAppState } from "./appState";
import { createAppStore, type FrameStore } from "./createAppStore";

export const frameStore: FrameStore = createAppStore();
onPageReset(() => frameStore.setState(defaultAppState()));
