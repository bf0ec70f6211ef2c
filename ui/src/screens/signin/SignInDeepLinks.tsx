import { useEffect, useMemo } from "react";
import { DEEP_LINK_OPENED, shell } from "../../shell";
import { appStore } from "../../stores/appStore";
import { useSocketSend } from "../../daemon/SocketSendContext";
import { createDeepLinkForwarder, firstOwnLink } from "./deepLinks";

// The main window's deep-link listeners, from the root gate on; the link that launched the
// program is read once at start.
export function SignInDeepLinks() {
  const send = useSocketSend();
  const forwarder = useMemo(() => createDeepLinkForwarder(send), [send]);
  useEffect(() => {
    let live = true;
    const offs = [
      shell().listen(DEEP_LINK_OPENED, (payload) => forwarder.receive(firstOwnLink(payload))),
      shell().listen("deep-link-received", (payload) => forwarder.receive(payload)),
    ];
    shell()
      .facilities.currentDeepLink()
      .then((links) => live && forwarder.receive(firstOwnLink(links ?? [])))
      .catch(() => undefined);
    let wasConnected = appStore.getSnapshot().connected;
    const unsubscribe = appStore.subscribe(() => {
      const connected = appStore.getSnapshot().connected;
      if (connected && !wasConnected) forwarder.flush();
      wasConnected = connected;
    });
    return () => {
      live = false;
      unsubscribe();
      for (const off of offs) void off.then((u) => u());
    };
  }, [forwarder]);
  return null;
}
