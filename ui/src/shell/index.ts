// The web application's one way to the window shell.

import { createMockShellHost } from "./mock";
import { nativeBridge } from "./raw";
import { createShell } from "./shell";
import type { Shell } from "./types";

export type * from "./types";
export { createShell, DEEP_LINK_OPENED } from "./shell";
export { createMockShellHost } from "./mock";
export { FileChangedWhileReading } from "./fileRanges";
export type { MockShellHost, MockHandler } from "./mock";
export type { RawBridge } from "./raw";

let current: Shell | undefined;

// The shell of this page: the native bridge inside the program; elsewhere (a plain browser during
// development) a mock window labelled from the `window` query parameter, so the pages still load.
export function shell(): Shell {
  if (!current) {
    const raw = nativeBridge();
    if (raw) {
      current = createShell(raw);
    } else {
      const label = new URLSearchParams(globalThis.location?.search ?? "").get("window") ?? "main";
      current = createShell(createMockShellHost().window(label));
    }
  }
  return current;
}

// The label of the program's window this page runs in; "" outside the program.
export function nativeLabel(): string {
  return nativeBridge()?.label ?? "";
}

// Tests install their own shell.
export function setShell(value: Shell | undefined): void {
  current = value;
}
