// "… viewed" analytics go out once per opened record a page, however often its screen renders or
// the user comes back to it.

import { onPageReset } from "../pageReset";
import { track, type AnalyticsEventName } from "./analytics";

const seen = new Set<string>();
onPageReset(() => seen.clear());

export function trackViewedOnce(event: AnalyticsEventName, property: string, id: string): void {
  const key = `${event}\u0000${id}`;
  if (!id || seen.has(key)) return;
  seen.add(key);
  track(event, { [property]: id });
}
