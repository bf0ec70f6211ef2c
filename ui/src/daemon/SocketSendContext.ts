import { createContext, useContext, useEffect, useRef } from "react";
import { offlineChannel, type DaemonChannel, type MessageListener } from "./bus";
import type { IncomingType } from "./messages";

// A window's daemon socket as its components reach it: the typed send, listeners for a message
// type, and requests with a reply. Where no window client provides one, nothing can be sent.
export const SocketSendContext = createContext<DaemonChannel>(offlineChannel);

export const useDaemonChannel = () => useContext(SocketSendContext);
export const useSocketSend = () => useContext(SocketSendContext).send;

// Calls the handler for every message of the type while the component is mounted; the latest
// handler is called, so it need not be stable.
export function useDaemonMessage<T extends IncomingType>(type: T, handler: MessageListener<T>): void {
  const { on } = useContext(SocketSendContext);
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => on(type, (m) => latest.current(m)), [on, type]);
}
