// The system-wide shortcuts (quick note and record). Each registration is a chain of awaited shell
// calls; a change or the page going away lets the chain finish before it unregisters, and the next
// registration starts only after that, so an accelerator both the old and the new set hold is never
// unregistered behind the new one's back.

import type { GlobalShortcuts } from "../../shell";

export const NOTE_EVENT = "global-shortcut-note";
export const RECORD_EVENT = "global-shortcut-record";

export interface GlobalAccelerators {
  note: string;
  record: string;
}

export interface RegistrarDeps {
  shortcuts: GlobalShortcuts;
  emit(event: string): void;
  breadcrumb(message: string, category: string, level: "warning"): void;
  report(error: unknown, message: string): void;
}

export interface ShortcutRegistrar {
  // Registers both; the returned function unregisters them once this registration has finished.
  register(accelerators: GlobalAccelerators): () => Promise<void>;
  // Resolves when every queued step has run.
  idle(): Promise<void>;
}

export function createShortcutRegistrar(deps: RegistrarDeps): ShortcutRegistrar {
  let queue: Promise<void> = Promise.resolve();
  const then = (step: () => Promise<void>) => {
    queue = queue.then(step, step);
    return queue;
  };

  const chain = async ({ note, record }: GlobalAccelerators) => {
    try {
      for (const [accelerator, event] of [
        [note, NOTE_EVENT],
        [record, RECORD_EVENT],
      ] as const) {
        if (await deps.shortcuts.isRegistered(accelerator)) await deps.shortcuts.unregister(accelerator);
        await deps.shortcuts.register(accelerator, ({ state }) => {
          if (state === "Pressed") deps.emit(event);
        });
      }
    } catch (error) {
      deps.breadcrumb("register global shortcuts failed", "ipc", "warning");
      deps.report(error, "Failed to register desktop global shortcuts.");
    }
  };

  return {
    register(accelerators) {
      void then(() => chain(accelerators));
      let released: Promise<void> | undefined;
      return () =>
        (released ??= then(async () => {
          for (const accelerator of new Set([accelerators.note, accelerators.record])) {
            await deps.shortcuts.unregister(accelerator).catch(() => undefined);
          }
        }));
    },
    idle: () => queue,
  };
}
