import { createContext, useContext } from "react";

// True when the message went out on an open socket. Where no window client provides one, nothing
// can be sent.
export type SocketSend = (message: Record<string, unknown>) => boolean;

export const SocketSendContext = createContext<SocketSend>(() => false);
export const useSocketSend = () => useContext(SocketSendContext);
