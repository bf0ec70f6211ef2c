import { useEffect, useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { SocketSendContext } from "../../app/SocketSendContext";
import { createHudWindowClient } from "../../daemon/wiring";
import { OverlayPlaceholder } from "../OverlayPlaceholder";

export default function HudWindow() {
  const queries = useQueryClient();
  const client = useMemo(() => createHudWindowClient(queries), [queries]);
  useEffect(() => {
    client.start();
    return () => client.stop();
  }, [client]);
  return (
    <SocketSendContext.Provider value={client.send}>
      <OverlayPlaceholder role="hud" />
    </SocketSendContext.Provider>
  );
}
