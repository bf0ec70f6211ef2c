// Keeping the cloud's meeting in step with the panel: its notes and its title.

import type { MeetingNote, MeetingScope } from "../../api/meetings";

export const TITLE_DEBOUNCE_MS = 600;

type Report = (error: unknown, stage: string) => void;

interface Writer {
  running: boolean;
  next: MeetingNote[] | null;
  // The list the meeting holds as far as we know; a fresh meeting holds none.
  last: string;
}

// Each change writes the whole list. Writes to one meeting go one at a time and only the newest
// waiting list is written, so an older list can never land after a newer one and undo it.
export function createNotesWriter(
  save: (scope: MeetingScope, meetingId: string, notes: MeetingNote[]) => Promise<void>,
  report: Report,
) {
  const writers = new Map<string, Writer>();
  const settled = new Set<() => void>();

  async function pump(w: Writer, scope: MeetingScope, meetingId: string) {
    w.running = true;
    while (w.next) {
      const notes = w.next;
      w.next = null;
      const text = JSON.stringify(notes);
      if (text === w.last) continue;
      try {
        await save(scope, meetingId, notes);
        w.last = text;
      } catch (error) {
        report(error, "notes-save");
      }
    }
    w.running = false;
    if (![...writers.values()].some((x) => x.running)) for (const done of [...settled]) done();
  }

  return {
    write(scope: MeetingScope, meetingId: string, notes: MeetingNote[]): void {
      const key = JSON.stringify([scope.orgName, scope.projectName, meetingId]);
      let w = writers.get(key);
      if (!w) writers.set(key, (w = { running: false, next: null, last: "[]" }));
      w.next = notes;
      if (!w.running) void pump(w, scope, meetingId);
    },
    // Resolves once no write is running.
    idle(): Promise<void> {
      if (![...writers.values()].some((w) => w.running)) return Promise.resolve();
      return new Promise((resolve) => {
        const done = () => {
          settled.delete(done);
          resolve();
        };
        settled.add(done);
      });
    },
  };
}

// The title the meeting was made with is the starting point: each later title, once it has held
// for the debounce time, renames the meeting. A stop writes a title still waiting out the delay.
export function createTitleSync(
  rename: (scope: MeetingScope, meetingId: string, title: string) => Promise<void>,
  report: Report,
  delayMs = TITLE_DEBOUNCE_MS,
) {
  let sent: string | null = null;
  let target: { scope: MeetingScope; meetingId: string } | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;

  function commit(title: string) {
    const trimmed = title.trim();
    if (!target || trimmed === "" || trimmed === sent) return;
    const before = sent;
    sent = trimmed;
    void rename(target.scope, target.meetingId, trimmed).catch((error) => {
      // A later change, or the stop, tries again.
      if (sent === trimmed) sent = before;
      report(error, "auto-rename");
    });
  }

  return {
    // A new recording, started with this title (null when it had none).
    begin(title: string | null) {
      clearTimeout(timer);
      timer = undefined;
      sent = title;
      target = null;
    },
    meeting(scope: MeetingScope, meetingId: string, title: string) {
      target = { scope, meetingId };
      this.changed(title);
    },
    changed(title: string) {
      clearTimeout(timer);
      timer = undefined;
      if (!target || title.trim() === "") return;
      timer = setTimeout(() => {
        timer = undefined;
        commit(title);
      }, delayMs);
    },
    flush(title: string) {
      clearTimeout(timer);
      timer = undefined;
      commit(title);
      target = null;
    },
  };
}
