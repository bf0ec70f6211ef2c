// What the hud window does with the daemon's messages: it needs the cloud token and the streamed
// assistant answers, nothing else.
import type { FrameStore } from "../stores/appStore";
import type { CloudSession } from "../api/cloudSession";
import { chatComplete, chatToken, readSignInState } from "./mainHandlers";
import type { HandlerTable } from "./protocol";

export interface HudContext {
  store: FrameStore;
  cloud: CloudSession;
}

export const hudHandlers: HandlerTable<HudContext> = {
  "auth:state": (m, c) => {
    const st = readSignInState(m);
    if (st.loggedIn) c.cloud.signedIn(st.jwt);
    else c.cloud.clearToken();
  },
  "chat:token": (m, c) => chatToken(m, c.store),
  "quor:token": (m, c) => chatToken(m, c.store),
  "chat:complete": (_m, c) => chatComplete(c.store),
  "quor:complete": (_m, c) => chatComplete(c.store),
  "meeting:ask:result": (m, c) => {
    if (typeof m.answer === "string" && m.answer.length > 0) c.store.appendChatToken(m.answer);
    chatComplete(c.store);
  },
  "meeting:ask:error": (_m, c) => chatComplete(c.store),
};
