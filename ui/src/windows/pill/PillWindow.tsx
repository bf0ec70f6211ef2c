import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { GripVertical, Sparkles } from "lucide-react";
import { shell } from "../../shell";
import { addBreadcrumb, captureError } from "../../lib/reporting";
import { pagePreferences } from "../../stores/pageStores";
import { pressIsOnControl } from "../dragging";
import { createPillModel } from "./pillModel";
import { restorePillPosition, saveOnMoves, savePillPosition } from "./position";
import "../overlays.css";
import "../../i18n/chunkTexts/overlay";

const RING_DELAYS_MS = [0, 467, 933];

const silently = (message: string) => (error: unknown) => captureError(error, { source: "pill" }, { message });

export default function PillWindow() {
  const { t } = useTranslation();
  const model = useMemo(() => createPillModel({ shell: shell(), report: (error, message) => captureError(error, { source: "pill" }, { message }) }), []);
  const { state, text } = useSyncExternalStore(model.subscribe, model.getSnapshot);
  const [hovered, setHovered] = useState(false);
  const content = useRef<HTMLDivElement>(null);

  useEffect(() => model.start(), [model]);

  useEffect(() => {
    const win = shell().window;
    restorePillPosition(win, pagePreferences()).catch((error) => {
      addBreadcrumb("pill", "drag position restore failed", "warning");
      silently("Failed to restore drag position.")(error);
    });
    const saveFailed = (error: unknown) => {
      addBreadcrumb("pill", "drag position save failed", "warning");
      silently("Failed to save drag position.")(error);
    };
    // A release in the page stores where the window is; a drag the window manager runs ends with
    // the release going to it instead, and the window's own moves tell where it went.
    const onRelease = () => void savePillPosition(win, pagePreferences()).catch(saveFailed);
    window.addEventListener("mouseup", onRelease);
    let stopMoves: (() => void) | undefined;
    let gone = false;
    saveOnMoves(win, pagePreferences(), saveFailed).then(
      (off) => (gone ? off() : (stopMoves = off)),
      silently("[pill] move events unavailable"),
    );
    return () => {
      gone = true;
      window.removeEventListener("mouseup", onRelease);
      stopMoves?.();
    };
  }, []);

  // The window is as big as what it shows, no more: the rest of a transparent window would still
  // catch the clicks meant for what lies under it.
  useEffect(() => {
    const el = content.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const { width, height } = el.getBoundingClientRect();
      if (width > 0 && height > 0) {
        void shell().window.setSize({ width: Math.ceil(width), height: Math.ceil(height) }).catch(silently("[pill] resize failed"));
      }
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const onHandlePress = (e: MouseEvent<HTMLElement>) => {
    if (e.button !== 0 || pressIsOnControl(e.target, e.currentTarget)) return;
    e.preventDefault();
    e.stopPropagation();
    void shell().window.startDragging().catch(silently("[pill] dragging failed"));
  };

  return (
    <div className="pill-frame" data-window="pill">
      <div ref={content} className="pill-content" data-pill-content>
        {state.recording && (
          <div
            className="pill"
            role="group"
            aria-label={t("overlay.pillName")}
            data-paused={state.paused}
            data-hovered={hovered}
            style={{ opacity: hovered ? 1 : 0.75 }}
            onMouseEnter={() => setHovered(true)}
            onMouseLeave={() => setHovered(false)}
            onDoubleClick={() => void model.openHud()}
          >
            <span className="pill-mark" data-pulsing={!state.paused}>
              {!state.paused &&
                RING_DELAYS_MS.map((delay) => <span key={delay} className="pill-ring" style={{ animationDelay: `${delay}ms` }} aria-hidden />)}
              <Sparkles aria-hidden size={16} />
            </span>
            <span className="pill-clock" data-pill-clock>
              {text}
            </span>
            <span className="pill-handle" title={t("overlay.drag")} aria-label={t("overlay.drag")} data-drag-area onMouseDown={onHandlePress}>
              <GripVertical aria-hidden size={12} />
            </span>
          </div>
        )}
      </div>
    </div>
  );
}
