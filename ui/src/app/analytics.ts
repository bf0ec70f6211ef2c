// The main window's analytics: its daemon link is the queue's sender from the start, and the
// events of sign-in and recording are read off the store.

import type { AppStore } from "../stores/appStore";
import { telemetry, watchSignIns, type AnalyticsSender, type TelemetryQueue } from "../lib/reporting/analytics";
import { watchRecordings } from "../features/recording/recordingAnalytics";

export function startMainWindowAnalytics(store: AppStore, send: AnalyticsSender, queue: TelemetryQueue = telemetry): () => void {
  queue.attach(send);
  let connected = store.getSnapshot().connected;
  // What the closed socket refused goes out once it opens.
  const offConnected = store.subscribe(() => {
    const now = store.getSnapshot().connected;
    // After the rest of the opening: the daemon hears the start-up requests first.
    if (now && !connected) queueMicrotask(() => queue.flush());
    connected = now;
  });
  const offSignIns = watchSignIns(store, queue.track);
  const offRecordings = watchRecordings(store, queue.track);
  return () => {
    offConnected();
    offSignIns();
    offRecordings();
    queue.attach(null);
  };
}
