import type { Metric } from "web-vitals";
import { afterFirstFrame } from "./afterFirstFrame";
import { addBreadcrumb } from "./reporter";

const HEAP_EVERY_MS = 30_000;

function record(metric: string, value: number, window: string) {
  addBreadcrumb("performance", `${metric}: ${value.toFixed(1)}`, "info", { value, metric, window });
}

// Page figures as breadcrumbs, so a later report shows how the page was doing. The figures' library
// loads after the first frame (its observers read the entries buffered before then).
export function startPerformanceReporting(window: string): () => void {
  const each = (m: Metric) => record(m.name, m.value, window);
  void afterFirstFrame()
    .then(() => import("web-vitals"))
    .then(({ onCLS, onINP, onLCP, onTTFB }) => {
      onLCP(each);
      onINP(each);
      onCLS(each);
      onTTFB(each);
    })
    .catch(() => {
      // Without the figures the page works the same.
    });
  const memory = (performance as Performance & { memory?: { usedJSHeapSize: number } }).memory;
  if (!memory) return () => {};
  const timer = setInterval(() => record("js.heap.used_mb", memory.usedJSHeapSize / (1024 * 1024), window), HEAP_EVERY_MS);
  return () => clearInterval(timer);
}
