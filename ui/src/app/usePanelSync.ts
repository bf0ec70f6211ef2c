import { useEffect, useLayoutEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { appStore, useAppStore } from "../stores/appStore";
import { afterPathChange, syncTarget } from "../lib/panels";

const selectPhase = (s: { phase: string }) => s.phase;
const selectPanel = (s: { activePanel: string | null }) => s.activePanel;

// Keeps the active panel and the path in step, in both directions, without the two chasing each other.
export function usePanelSync(): void {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const phase = useAppStore(selectPhase);
  const activePanel = useAppStore(selectPanel);
  const pending = useRef<string | null>(null);
  const previous = useRef<string | null>(null);
  const seenPath = useRef<string | null>(null);

  // Runs before the repaint that shows the new path.
  useLayoutEffect(() => {
    if (seenPath.current === pathname) return;
    const first = seenPath.current === null;
    seenPath.current = pathname;
    if (first || pathname.startsWith("/onboarding")) return;
    const next = afterPathChange(pathname, pending.current);
    pending.current = next.pending;
    if (next.setPanel !== undefined && appStore.getSnapshot().activePanel !== next.setPanel) appStore.setActivePanel(next.setPanel);
  }, [pathname]);

  useEffect(() => {
    // The store's panel, not this render's: the layout effect above may have just set it for this
    // path, and the render's older value would send the page back to the panel it left.
    const target = syncTarget({ path: pathname, previousPath: previous.current, activePanel: appStore.getSnapshot().activePanel, phase, pending: pending.current });
    previous.current = pathname;
    if (target === null) return;
    pending.current = target;
    void navigate(target, { replace: true });
  }, [pathname, activePanel, phase, navigate]);
}
