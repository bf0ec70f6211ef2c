// The native meeting-detection and audio-route events, passed on to the daemon in its own
// vocabulary. A relay sent while the daemon socket is closed is lost: the next event says more.

import type { Shell, Unlisten } from "../../shell";
import type { Outgoing, Send } from "../../daemon/messages";

export const RELAYED_EVENTS = ["meeting-app-detected", "meeting-app-mic-engaged", "meeting-app-ended", "audio-route-changed"] as const;
export type RelayedEvent = (typeof RELAYED_EVENTS)[number];

interface MeetingApp {
  app?: unknown;
  bundle_id?: unknown;
  pid?: unknown;
  url?: unknown;
}
interface AudioRoute {
  device_name?: unknown;
  is_virtual?: unknown;
}

export function relayMessage(event: RelayedEvent, payload: unknown): Outgoing<"meeting:app-detected" | "meeting:app-mic-engaged" | "meeting:app-ended" | "meeting:audio-route"> {
  const p = (payload ?? {}) as MeetingApp & AudioRoute;
  switch (event) {
    case "meeting-app-detected":
    case "meeting-app-mic-engaged": {
      const type = event === "meeting-app-detected" ? "meeting:app-detected" : "meeting:app-mic-engaged";
      return { type, app: p.app, bundleId: p.bundle_id, pid: p.pid, ...(p.url == null ? {} : { url: p.url }) };
    }
    case "meeting-app-ended":
      return { type: "meeting:app-ended", app: p.app, bundleId: p.bundle_id };
    case "audio-route-changed":
      return { type: "meeting:audio-route", deviceName: p.device_name, isVirtual: p.is_virtual };
  }
}

// Listens for as long as the returned remover is not called.
export function relayMeetingEvents(shell: Shell, send: Send): Unlisten {
  const offs: Unlisten[] = [];
  let gone = false;
  for (const event of RELAYED_EVENTS) {
    void shell
      .listen(event, (payload) => void send(relayMessage(event, payload)))
      .then((off) => (gone ? off() : offs.push(off)));
  }
  return () => {
    gone = true;
    for (const off of offs.splice(0)) off();
  };
}
