// Several pages of the program side by side, each with its scripted bridge, where an event one
// page emits to another's label reaches that page, as the native shell delivers it.

import type { BrowserContext, Page } from "@playwright/test";
import { freshInstall, installBridge, type BridgeScript, type Reply } from "./bridge";

declare global {
  interface Window {
    __relayEmit(label: string, event: string, payload: unknown): Promise<void>;
    // Every event this page emitted to another window, in order.
    __emittedTo: { label: string; event: string; payload: unknown }[];
  }
}

// What the shell answers an overlay's window operations with. Positions and sizes are those of
// a 1920 x 1080 screen at scale 1.
export const overlayReplies: Record<string, Reply> = {
  ...freshInstall,
  set_content_protection: { value: null },
  "plugin:window|show": { value: null },
  "plugin:window|hide": { value: null },
  "plugin:window|set_focus": { value: null },
  "plugin:window|start_dragging": { value: null },
  "plugin:window|set_size": { value: null },
  "plugin:window|set_position": { value: null },
  "plugin:window|outer_position": { value: { x: 1400, y: 100 } },
  "plugin:window|outer_size": { value: { width: 420, height: 540 } },
  "plugin:window|scale_factor": { value: 1 },
  "plugin:window|cursor_position": { value: { x: 10, y: 10 } },
  "plugin:window|available_monitors": {
    value: [{ name: null, position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } }, scaleFactor: 1 }],
  },
};

const VIEWPORTS: Record<string, { width: number; height: number }> = { hud: { width: 420, height: 540 }, pill: { width: 120, height: 140 } };

export async function openPages(context: BrowserContext, scripts: BridgeScript[]): Promise<Record<string, Page>> {
  const pages: Record<string, Page> = {};
  for (const script of scripts) {
    const page = await context.newPage();
    // The overlays' window sizes, so that what the tests see and capture is what a user sees.
    const size = VIEWPORTS[script.label];
    if (size) await page.setViewportSize(size);
    pages[script.label] = page;
    await installBridge(page, script);
    await page.exposeFunction("__relayEmit", async (label: string, event: string, payload: unknown) => {
      const to = pages[label];
      if (to) await to.evaluate(([e, p]) => window.__emitNative(e, p), [event, payload] as const);
    });
    await page.addInitScript(() => {
      const bridge = (window as unknown as { __CORVANE__: { label: string; emitTo(l: string, e: string, p: unknown): Promise<void> } }).__CORVANE__;
      const own = bridge.emitTo;
      window.__emittedTo = [];
      bridge.emitTo = async (label, event, payload) => {
        if (label === bridge.label) return own(label, event, payload);
        window.__emittedTo.push({ label, event, payload: JSON.parse(JSON.stringify(payload ?? null)) });
        await window.__relayEmit(label, event, payload);
      };
    });
  }
  return pages;
}

export const windowCalls = (page: Page) =>
  page.evaluate(() =>
    window.__bridgeCalls
      .filter((c) => /^plugin:window\|(show|hide|set_focus|start_dragging|set_position)$/.test(c.cmd))
      .map((c) => {
        const { label, ...rest } = c.args as { label: string };
        const op = c.cmd.split("|")[1];
        return Object.keys(rest).length ? `${op} ${label} ${JSON.stringify(rest)}` : `${op} ${label}`;
      }),
  );

// What the page told other windows, leaving out the assistant's diagnostics to main, which run
// whenever the hud is up.
export const emitted = async (page: Page) =>
  (await page.evaluate(() => window.__emittedTo)).filter((e: { event: string }) => !/^hud:(coaching|chat)-diagnostic$/.test(e.event));
export const emitNative = (page: Page, event: string, payload: unknown) => page.evaluate(([e, p]) => window.__emitNative(e, p), [event, payload] as const);
