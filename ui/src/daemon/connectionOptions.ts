// What each window's daemon client takes besides its own options: the shell, the socket factory
// (tests give their own), the handler table and the two ports, each with its default.
import type { Shell } from "../shell";
import * as P from "./protocol";
import { browserSocket, type SocketFactory } from "./socket";

export interface DaemonConnectionOptions<C> {
  shell: Shell;
  socket?: SocketFactory;
  handlers?: P.HandlerTable<C>;
  ports?: { primary: number; fallback: number };
}

export interface DaemonConnection<C> {
  open: SocketFactory;
  handlers: P.HandlerTable<C>;
  primary: number;
  fallback: number;
}

export function daemonConnection<C>(options: DaemonConnectionOptions<C>, handlers: P.HandlerTable<C>): DaemonConnection<C> {
  return {
    open: options.socket ?? browserSocket,
    handlers: options.handlers ?? handlers,
    primary: options.ports?.primary ?? P.PRIMARY_PORT,
    fallback: options.ports?.fallback ?? P.FALLBACK_PORT,
  };
}
