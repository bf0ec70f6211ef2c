import { useLayoutEffect, useRef } from "react";
import { continueBootSpinner } from "./bootSplash";

// The start-up splash; the same as the static one index.html shows before React runs. `gate` is
// false while the page itself is still loading, before the root gate exists.
export function Splash({ text, gate = true }: { text: string; gate?: boolean }) {
  const spinner = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    continueBootSpinner(spinner.current);
  }, []);
  return (
    <div className="splash" role="status" data-gate={gate ? "splash" : undefined}>
      <div className="spinner" aria-hidden ref={spinner} />
      <p>{text}</p>
    </div>
  );
}
