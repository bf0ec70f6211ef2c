// The object the native shell injects into every page at document start, as `window.__CORVANE__`.
// Rejections carry the native error value unchanged (a text, or {kind, message} for the program's
// own commands).

export interface RawBridge {
  readonly label: string;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): void;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __CORVANE__?: RawBridge;
  }
}

export function nativeBridge(): RawBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__CORVANE__;
}
