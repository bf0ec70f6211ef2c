// The notification page's parts bound together: the card controller over this window, its own
// daemon socket and the main window's relays, the desktop notifications and the placement.
import { pagePreferences } from "../../stores/pageStores";
import type { Send } from "../../daemon/messages";
import { startNotificationWindow } from "../../daemon/wiring";
import { i18n } from "../../i18n";
import { captureError } from "../../lib/reporting";
import { shell } from "../../shell";
import { send as sendEvent } from "../../shell/events";
import { createNotificationController, REQUEST_STOP_EVENT, type NotificationController } from "./controller";
import { raiseOsNotification } from "./osNotification";
import { createPlacer, type Placer } from "./placement";

export interface NotificationSession {
  controller: NotificationController;
  placer: Placer;
  // Starts the connection and the listeners; returns what undoes them.
  start(): () => void;
}

const quietly = (what: string) => (error: unknown) =>
  captureError(error, { source: "notification" }, { message: `[notification] ${what}` });

export function createNotificationSession(): NotificationSession {
  const s = shell();
  let send: Send = () => false;
  const controller = createNotificationController({
    send: (m) => send(m),
    requestStop: () => void sendEvent(s, REQUEST_STOP_EVENT, null, quietly("stop request failed")),
    notify: (card) => void raiseOsNotification(s.facilities, card, (key, values) => i18n.t(key, values)),
    showWindow: () => void s.window.show().catch(quietly("window show failed")),
    hideWindow: () => void s.window.hide().catch(quietly("window hide failed")),
  });
  const preferences = pagePreferences();
  const placer = createPlacer(s.window, preferences);
  return {
    controller,
    placer,
    start() {
      void s.invoke("set_content_protection").catch(quietly("screen protection unavailable"));
      // The hidden window goes to the corner now, so the first card does not appear where the
      // window happened to be and then jump.
      void preferences.initialize().then(() => placer.place(0));
      const running = startNotificationWindow({ show: controller.show }, controller.setRecording);
      send = running.client.send;
      return () => {
        running.stop();
        controller.stop();
        send = () => false;
      };
    },
  };
}
