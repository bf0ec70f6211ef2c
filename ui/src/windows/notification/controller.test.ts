import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Message } from "../../daemon/protocol";
import { createNotificationController, DUPLICATE_WINDOW_MS, HIDE_DELAY_MS, type NotificationController } from "./controller";

// Everything the controller does to the outside, in order.
let log: string[];
let sent: Message[];
let controller: NotificationController;

const reminder = (id: string | undefined, minutesUntil = 5, scheduledAt?: number): Message => ({
  type: "calendar:reminder",
  event: { ...(id ? { id } : {}), title: "Sync", ...(scheduledAt ? { scheduledAt } : {}) },
  minutesUntil,
});
const detected = (id: string, source?: string): Message => ({ type: "calendar:meeting-detected", event: { id }, ...(source ? { source } : {}) });

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse("2026-03-01T10:00:00Z") });
  log = [];
  sent = [];
  controller = createNotificationController({
    send: (m) => {
      sent.push(m);
      log.push(`send ${m.type}`);
      return true;
    },
    requestStop: () => log.push("request-stop"),
    notify: (card) => log.push(`notify ${card.type}`),
    showWindow: () => log.push("show"),
    hideWindow: () => log.push("hide"),
  });
});
afterEach(() => {
  controller.stop();
  vi.useRealTimers();
});

describe("a card's life", () => {
  it.each([
    ["a detection without a source", () => controller.show("meeting-detected", detected("d1")), "detected-audio", 10_000],
    ["a calendar detection", () => controller.show("meeting-detected", detected("d1", "calendar")), "detected-calendar", 10_000],
    ["a reminder", () => controller.show("reminder", reminder("r1")), "reminder", 30_000],
  ])("%s raises the desktop notification, shows the window and dismisses itself silently after its time", (_name, show, type, ms) => {
    show();
    expect(controller.view()).toMatchObject({ visible: true, card: { type } });
    expect(log).toEqual([`notify ${type}`, "show"]);
    vi.advanceTimersByTime(ms - 1);
    expect(controller.view().visible).toBe(true);
    vi.advanceTimersByTime(1);
    expect(controller.view().visible).toBe(false);
    expect(controller.view().card).not.toBeNull();
    vi.advanceTimersByTime(HIDE_DELAY_MS);
    expect(controller.view().card).toBeNull();
    expect(log).toEqual([`notify ${type}`, "show", "hide"]);
  });

  it("answers the main button with the action and then the dismissal, both naming the event", () => {
    controller.show("reminder", reminder("r1"));
    controller.act();
    expect(sent).toEqual([
      { type: "notification:action", meetingId: "r1", action: "take-notes" },
      { type: "notification:dismiss", meetingId: "r1" },
    ]);
    vi.advanceTimersByTime(HIDE_DELAY_MS);
    expect(log.at(-1)).toBe("hide");
  });

  it("sends nothing for a card without an id or for the close button, and still dismisses", () => {
    controller.show("reminder", reminder(undefined));
    controller.act();
    expect(controller.view().visible).toBe(false);
    controller.show("reminder", reminder("r2"));
    controller.close();
    expect(controller.view().visible).toBe(false);
    vi.advanceTimersByTime(60_000);
    expect(sent).toEqual([]);
  });

  it("replaces the current card at once with fresh timers", () => {
    controller.show("reminder", reminder("r1"));
    vi.advanceTimersByTime(25_000);
    controller.show("meeting-detected", detected("d1", "app"));
    vi.advanceTimersByTime(9_999);
    expect(controller.view()).toMatchObject({ visible: true, card: { type: "detected-app" } });
    vi.advanceTimersByTime(1);
    expect(controller.view().visible).toBe(false);
  });

  it("brings a card that arrives while the last one fades out back without hiding the window", () => {
    controller.show("reminder", reminder("r1"));
    controller.close();
    vi.advanceTimersByTime(HIDE_DELAY_MS - 1);
    controller.show("reminder", reminder("r2"));
    vi.advanceTimersByTime(HIDE_DELAY_MS);
    expect(controller.view()).toMatchObject({ visible: true, card: { id: "r2" } });
    expect(log).not.toContain("hide");
  });
});

describe("while another recording runs", () => {
  beforeEach(() => controller.setRecording(true));

  it("asks first, and the card then waits for the answer past its time", () => {
    controller.show("meeting-detected", detected("d1"));
    controller.act();
    expect(controller.view().confirming).toBe(true);
    vi.advanceTimersByTime(120_000);
    expect(controller.view()).toMatchObject({ visible: true, confirming: true });
    controller.cancelConfirm();
    expect(controller.view()).toMatchObject({ visible: true, confirming: false });
    expect(sent).toEqual([]);
  });

  it("stops the running recording, then takes the action and dismisses", () => {
    controller.show("reminder", reminder("r1"));
    controller.act();
    controller.confirmStop();
    expect(log.slice(2)).toEqual(["request-stop", "send notification:action", "send notification:dismiss"]);
    expect(controller.view().visible).toBe(false);
  });

  it("drops the question when the recording ends meanwhile", () => {
    controller.show("reminder", reminder("r1"));
    controller.act();
    controller.setRecording(false);
    controller.confirmStop();
    expect(controller.view().confirming).toBe(false);
    expect(log).not.toContain("request-stop");
  });
});

describe("two deliveries of one notice", () => {
  it("raise one desktop notification and leave the card, its timers and its question alone", () => {
    controller.setRecording(true);
    controller.show("reminder", reminder("r1"));
    controller.act();
    vi.advanceTimersByTime(50);
    controller.show("reminder", reminder("r1"));
    expect(log.filter((l) => l.startsWith("notify"))).toHaveLength(1);
    expect(controller.view().confirming).toBe(true);
  });

  it("are told apart from a new reminder of the same meeting and from the same notice a while later", () => {
    controller.show("reminder", reminder("r1", 10));
    controller.show("reminder", reminder("r1", 10));
    controller.show("reminder", reminder("r1", 5));
    vi.advanceTimersByTime(DUPLICATE_WINDOW_MS);
    controller.show("reminder", reminder("r1", 5));
    expect(log.filter((l) => l.startsWith("notify"))).toHaveLength(3);
  });
});

describe("the countdown", () => {
  it("ticks every second while the start lies ahead and goes when it is reached, the card staying", () => {
    controller.show("reminder", reminder("r1", 1, Date.now() + 3_000));
    expect(controller.view().countdown).toBe("0:03");
    vi.advanceTimersByTime(1000);
    expect(controller.view().countdown).toBe("0:02");
    vi.advanceTimersByTime(2000);
    expect(controller.view()).toMatchObject({ visible: true, countdown: undefined });
    // Only the auto-dismiss is left.
    expect(vi.getTimerCount()).toBe(1);
  });
});
