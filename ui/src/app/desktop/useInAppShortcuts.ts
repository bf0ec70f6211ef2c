// Key presses inside the main window run the in-app actions of their bindings.

import { useEffect, useLayoutEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { useKeyBindings } from "../../features/desktop/bindingsStore";
import { inAppActionFor } from "../../features/desktop/keyBindings";
import { runAction, type InAppActionId } from "./actions";

export function useInAppShortcuts(): void {
  const bindings = useKeyBindings();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const current = useRef({ bindings, navigate, pathname });
  useLayoutEffect(() => {
    current.current = { bindings, navigate, pathname };
  }, [bindings, navigate, pathname]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const id = inAppActionFor(e, current.current.bindings);
      if (!id) return;
      e.preventDefault();
      runAction(id as InAppActionId, { navigate: (path) => void current.current.navigate(path), pathname: current.current.pathname });
    };
    // Capturing, so a focused field or the palette's own handling does not hide a binding.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);
}
