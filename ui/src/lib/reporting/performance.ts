import { onCLS, onINP, onLCP, onTTFB, type Metric } from "web-vitals";
import { addBreadcrumb } from "./reporter";

const HEAP_EVERY_MS = 30_000;

function record(metric: string, value: number, window: string) {
  addBreadcrumb("performance", `${metric}: ${value.toFixed(1)}`, "info", { value, metric, window });
}

// Page figures as breadcrumbs, so a later report shows how the page was doing.
export function startPerformanceReporting(window: string): () => void {
  const each = (m: Metric) => record(m.name, m.value, window);
  onLCP(each);
  onINP(each);
  onCLS(each);
  onTTFB(each);
  const memory = (performance as Performance & { memory?: { usedJSHeapSize: number } }).memory;
  if (!memory) return () => {};
  const timer = setInterval(() => record("js.heap.used_mb", memory.usedJSHeapSize / (1024 * 1024), window), HEAP_EVERY_MS);
  return () => clearInterval(timer);
}
