// A scripted stand-in for the program's bridge, installed before the page's own scripts run.

import type { Page } from "@playwright/test";

export type Reply = { value: unknown } | { reject: unknown };

export interface BridgeScript {
  label: string;
  replies?: Record<string, Reply>;
  seed?: unknown;
  // Commands answered by the test while the page runs (registered with `answerLive`).
  live?: string[];
}

declare global {
  interface Window {
    __bridgeCalls: { cmd: string; args: unknown }[];
    // Every event the page sent to a window, itself included.
    __bridgeEmits: { label: string; event: string; payload: unknown }[];
    __emitNative(event: string, payload: unknown): void;
  }
}

export async function installBridge(page: Page, script: BridgeScript): Promise<void> {
  await page.addInitScript((s: BridgeScript) => {
    const listeners = new Map<number, { event: string; handler: (p: unknown) => void }>();
    let next = 1;
    const calls: { cmd: string; args: unknown }[] = [];
    const deliver = (event: string, payload: unknown) => {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(JSON.parse(JSON.stringify(payload ?? null)));
    };
    window.__bridgeCalls = calls;
    const emits: { label: string; event: string; payload: unknown }[] = [];
    window.__bridgeEmits = emits;
    window.__emitNative = (event, payload) => setTimeout(() => deliver(event, payload), 0);
    if (s.seed) (window as unknown as { __CORVANE_HARNESS__: unknown }).__CORVANE_HARNESS__ = s.seed;
    (window as unknown as { __CORVANE__: unknown }).__CORVANE__ = {
      label: s.label,
      async invoke(cmd: string, args: Record<string, unknown> = {}) {
        calls.push({ cmd, args });
        if (s.live?.includes(cmd)) return (window as unknown as Record<string, (a: unknown) => Promise<unknown>>)[`__live_${cmd}`]!(args);
        const reply = s.replies?.[cmd];
        if (!reply) throw `Command ${cmd} not found`;
        if ("reject" in reply) throw reply.reject;
        return reply.value;
      },
      async listen(event: string, handler: (p: unknown) => void) {
        const id = next++;
        listeners.set(id, { event, handler });
        return id;
      },
      unlisten(_event: string, id: number) {
        listeners.delete(id);
      },
      async emit(event: string, payload: unknown) {
        deliver(event, payload);
      },
      async emitTo(label: string, event: string, payload: unknown) {
        emits.push({ label, event, payload: JSON.parse(JSON.stringify(payload ?? null)) });
        if (label === s.label) deliver(event, payload);
      },
    };
  }, script);
}

// A command the test answers at the time of the call (list it in the script's `live`).
export async function answerLive(page: Page, cmd: string, answer: (args: unknown) => unknown): Promise<void> {
  await page.exposeFunction(`__live_${cmd}`, answer);
}

// What a fresh installation answers.
export const freshInstall: Record<string, Reply> = {
  get_daemon_repair_status: { value: 0 },
  // No daemon listens while these pages are tested, so the main window keeps trying.
  read_ipc_token: { value: "page-token" },
  request_daemon_logout: { value: null },
  "plugin:store|load": { value: null },
  "plugin:store|reload": { value: null },
  "plugin:store|get": { value: [null, false] },
  "plugin:store|set": { value: null },
  "plugin:os|locale": { value: "en-US" },
};

// Signed in with the one fixed token the cloud stand-in accepts for ada@example.com.
export const signedIn = {
  app: { authResolved: true, loggedIn: true, authToken: "scripted-token", connected: true, user: { email: "ada@example.com" } },
};
