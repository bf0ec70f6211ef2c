// Sockets the daemon clients open in tests: each records what was written, and the test plays
// the daemon's side (open, frames, errors, close codes).
import type { MockShellHost } from "../shell";
import { vi } from "vitest";
import { OPEN, type SocketFactory, type SocketLike } from "../daemon/socket";

export class FakeSocket implements SocketLike {
  readyState = 0;
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  onerror: SocketLike["onerror"] = null;
  readonly sent: Record<string, unknown>[] = [];

  constructor(
    readonly url: string,
    readonly at: number,
  ) {}

  get port(): number {
    return Number(new URL(this.url).port);
  }
  send(data: string) {
    if (this.readyState !== OPEN) throw new Error("not open");
    this.sent.push(JSON.parse(data));
  }
  close(code = 1000) {
    if (this.readyState === 3) return;
    this.readyState = 3;
    queueMicrotask(() => this.onclose?.({ code }));
  }
  // The daemon's side.
  accept() {
    this.readyState = OPEN;
    this.onopen?.({});
  }
  receive(data: unknown) {
    this.onmessage?.({ data: typeof data === "string" || data instanceof ArrayBuffer ? data : JSON.stringify(data) });
  }
  // What a refused connection looks like to a page: an error, then a close without a code of ours.
  refuse() {
    this.onerror?.({});
    if (this.readyState !== 3) {
      this.readyState = 3;
      this.onclose?.({ code: 1006 });
    }
  }
  closeFromDaemon(code: number) {
    this.readyState = 3;
    this.onclose?.({ code });
  }
}

export function fakeSockets(now: () => number = Date.now) {
  const sockets: FakeSocket[] = [];
  const factory: SocketFactory = (url) => {
    const s = new FakeSocket(url, now());
    sockets.push(s);
    return s;
  };
  return { sockets, factory, last: () => sockets[sockets.length - 1]! };
}

// The program's "read_ipc_token" as the mock shell answers it: the current token, or the native
// error when there is none.
export function answerToken(host: MockShellHost, current: () => string | null): void {
  host.handle("read_ipc_token", () => {
    const token = current();
    if (token === null) throw { kind: "io", message: "IPC token unavailable" };
    return token;
  });
}

// Puts a FakeSocket in place of the page's own WebSocket until the test's globals are restored;
// the list holds the sockets the page opened, oldest first.
export function stubPageWebSockets(): FakeSocket[] {
  const sockets: FakeSocket[] = [];
  vi.stubGlobal(
    "WebSocket",
    class extends FakeSocket {
      constructor(url: string) {
        super(url, Date.now());
        sockets.push(this);
      }
    },
  );
  return sockets;
}
