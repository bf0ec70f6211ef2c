import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// The find* queries and waitFor wait on a condition; their default second is too short on a busy
// machine, where a first render with its query cache can take longer. A generous bound only
// matters to a test that is going to fail anyway.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => cleanup());

// What jsdom lacks and the kit's primitives call: scrolling an item into view, pointer capture on
// a press, and the size observer switches and popovers measure themselves with. Only where there
// is a document (component tests choose jsdom one by one).
if (typeof Element !== "undefined") {
  Element.prototype.scrollIntoView ??= () => {};
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}
