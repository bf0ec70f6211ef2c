// The hud page's coaching and chat controllers, made once per page and reached by the hud's
// components through a context (tests put their own in).
import { createContext, useContext } from "react";
import { browserCloudSocket, type CloudSocketFactory } from "../../api/cloudSocket";
import { PLATFORM_WS_BASE_URL } from "../../api/origin";
import { apiTokens, type ApiTokenHolder } from "../../api/token";
import { shell } from "../../shell";
import { onPageReset } from "../../lib/pageReset";
import { senderOf, type EventSender } from "../../shell/events";
import { appStore, type AppStore } from "../../stores/appStore";
import { createChatController, type ChatController } from "../chat/controller";
import { createCoachingController, type CoachingController } from "./controller";
import { CHAT_DIAGNOSTIC, COACHING_DIAGNOSTIC, diagnosticsTo } from "./diagnostics";

export const CHAT_ERROR_EVENT = "hud:chat-error" as const;

export interface HudAssistantDeps {
  store: AppStore;
  tokens: ApiTokenHolder;
  origin: string;
  open: CloudSocketFactory;
  // Shell events to the other windows, by the table of events.
  emit: EventSender;
  random?: () => number;
  uuid?: () => string;
}

export interface HudAssistant {
  store: AppStore;
  tokens: ApiTokenHolder;
  coaching: CoachingController;
  chat: ChatController;
  // The main window's error toast.
  chatError(message: string): void;
}

export function createHudAssistant(deps: HudAssistantDeps): HudAssistant {
  const token = () => deps.tokens.getApiToken();
  const chatError = (message: string) => void deps.emit(CHAT_ERROR_EVENT, { message }).catch(() => undefined);
  const common = { store: deps.store, origin: deps.origin, open: deps.open, token, random: deps.random };
  return {
    store: deps.store,
    tokens: deps.tokens,
    coaching: createCoachingController({ ...common, diagnose: diagnosticsTo(deps.emit, COACHING_DIAGNOSTIC) }),
    chat: createChatController({ ...common, uuid: deps.uuid, diagnose: diagnosticsTo(deps.emit, CHAT_DIAGNOSTIC), reportError: chatError }),
    chatError,
  };
}

let page: HudAssistant | undefined;
onPageReset(() => (page = undefined));
const pageAssistant = () =>
  (page ??= createHudAssistant({
    store: appStore,
    tokens: apiTokens,
    origin: PLATFORM_WS_BASE_URL,
    open: browserCloudSocket,
    emit: (event, payload) => senderOf(shell())(event, payload),
  }));

export const HudAssistantContext = createContext<HudAssistant | null>(null);

export function useHudAssistant(): HudAssistant {
  return useContext(HudAssistantContext) ?? pageAssistant();
}
