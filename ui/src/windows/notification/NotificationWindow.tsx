import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { AnimatePresence, motion } from "motion/react";
import { Sparkles, X } from "lucide-react";
import { eventTitle, noticeKey } from "./cards";
import type { CardView, NotificationController } from "./controller";
import type { Placer } from "./placement";
import { createNotificationSession } from "./session";
import "./notification.css";
import "../../i18n/chunkTexts/notification";

const slideIn = { type: "spring", stiffness: 420, damping: 32 } as const;

function CardBody({ view, controller }: { view: CardView; controller: NotificationController }) {
  const { t } = useTranslation();
  const card = view.card!;
  const title = eventTitle(card) || t("notification.untitled");
  return (
    <>
      <header className="card-header">
        <Sparkles className="card-mark" aria-hidden />
        <span className="card-brand">{t("notification.brand")}</span>
        <span className="card-when">{t("notification.now")}</span>
        <button type="button" className="card-close" aria-label={t("notification.dismiss")} onClick={controller.close}>
          <X aria-hidden />
        </button>
      </header>
      <h2 className="card-title">{title}</h2>
      <p className="card-note">{t("notification.localOnly")}</p>
      {view.countdown !== undefined && (
        <p className="card-countdown">
          {t("notification.startsIn")} <time data-countdown>{view.countdown}</time>
        </p>
      )}
      {view.confirming ? (
        <div className="card-confirm" role="group">
          <p>{t("notification.busyQuestion")}</p>
          <div className="card-actions">
            <button type="button" onClick={controller.cancelConfirm}>
              {t("notification.cancel")}
            </button>
            <button type="button" className="card-primary" onClick={controller.confirmStop}>
              {t("notification.stopAndRecord")}
            </button>
          </div>
        </div>
      ) : (
        <button type="button" className="card-primary" onClick={controller.act}>
          {view.recording ? t("notification.recordInstead") : t("notification.record")}
        </button>
      )}
    </>
  );
}

// Lays the window out for the card when it first appears and whenever its height changes.
function usePlacement(placer: Placer) {
  const observer = useRef<ResizeObserver | undefined>(undefined);
  return useCallback(
    (element: HTMLElement | null) => {
      observer.current?.disconnect();
      observer.current = undefined;
      if (!element) return;
      const place = () => void placer.place(element.getBoundingClientRect().height);
      if (typeof ResizeObserver === "undefined") return place();
      // The first report comes when the card is first laid out.
      observer.current = new ResizeObserver(place);
      observer.current.observe(element);
    },
    [placer],
  );
}

export default function NotificationWindow() {
  const { t } = useTranslation();
  const [session] = useState(createNotificationSession);
  const { controller, placer } = session;
  useEffect(() => session.start(), [session]);
  const view = useSyncExternalStore(controller.subscribe, controller.view, controller.view);
  const measure = usePlacement(placer);
  const card = view.card;
  return (
    <div className="notification-window" data-card={card ? card.type : "none"} data-visible={view.visible}>
      <AnimatePresence>
        {card && view.visible && (
          <motion.section
            key={noticeKey(card)}
            ref={measure}
            className="notification-card"
            aria-label={t("notification.label")}
            data-card-type={card.type}
            initial={{ opacity: 0, x: 48 }}
            animate={{ opacity: 1, x: 0, transition: slideIn }}
            exit={{ opacity: 0, transition: { duration: 0.15 } }}
          >
            <CardBody view={view} controller={controller} />
          </motion.section>
        )}
      </AnimatePresence>
    </div>
  );
}
