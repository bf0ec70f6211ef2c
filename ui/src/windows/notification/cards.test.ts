import { describe, expect, it } from "vitest";
import { i18n, type TextKey } from "../../i18n";
import { buildCard, countdownAt, formatCountdown, noticeKey, osNotificationText } from "./cards";

const t = (key: TextKey, values?: Record<string, unknown>) => i18n.t(key, values);

describe("cards from the daemon's meeting messages", () => {
  it.each([
    ["reminder", { event: { id: "e1", title: "Sync" }, minutesUntil: 5 }, { id: "e1", type: "reminder", minutesUntil: 5 }],
    ["reminder", { event: { id: 42 } }, { id: "42", type: "reminder", minutesUntil: 0 }],
    ["meeting-detected", { event: { id: "e2" }, source: "calendar" }, { id: "e2", type: "detected-calendar", source: "calendar" }],
    ["meeting-detected", { event: { id: "e3" }, source: "app" }, { id: "e3", type: "detected-app", source: "app" }],
    ["meeting-detected", { event: { id: "e4" }, source: "mic" }, { id: "e4", type: "detected-audio", source: "mic" }],
    ["meeting-detected", { event: { id: "" } }, { id: null, type: "detected-audio" }],
    ["meeting-detected", { event: "not an event" }, { id: null, type: "detected-audio", event: {} }],
  ] as const)("a %s %j becomes %j", (kind, fields, expected) => {
    expect(buildCard(kind, { type: `calendar:${kind}`, ...fields })).toMatchObject(expected);
  });

  it("gives both deliveries of one notice the same key and a later reminder of the same meeting another", () => {
    const reminder = (minutesUntil: number) => buildCard("reminder", { type: "calendar:reminder", event: { id: "e1" }, minutesUntil });
    expect(noticeKey(reminder(5))).toBe(noticeKey(reminder(5)));
    expect(noticeKey(reminder(5))).not.toBe(noticeKey(reminder(1)));
    const detected = buildCard("meeting-detected", { type: "calendar:meeting-detected", event: { id: "e1" }, source: "app" });
    expect(noticeKey(detected)).not.toBe(noticeKey(reminder(5)));
  });
});

describe("the desktop notification's texts", () => {
  it.each([
    ["reminder", { event: { title: "  Board review " }, minutesUntil: 3 }, "Meeting reminder", "Board review starts in 3 min"],
    ["reminder", { event: { title: "   " }, minutesUntil: 0 }, "Meeting reminder", "Upcoming meeting starting"],
    ["reminder", { event: {} }, "Meeting reminder", "Upcoming meeting starting"],
    ["meeting-detected", { event: { title: "Standup" }, source: "app" }, "Meeting detected", "Standup"],
    ["meeting-detected", { event: { title: "" }, source: "app" }, "Meeting detected", "app"],
    ["meeting-detected", { event: {} }, "Meeting detected", "A meeting is in progress"],
  ] as const)("a %s %j reads %s: %s", (kind, fields, title, body) => {
    expect(osNotificationText(buildCard(kind, { type: kind, ...fields }), t)).toEqual({ title, body });
  });
});

describe("the countdown to the start", () => {
  it.each([
    [65_000, "1:05"],
    [599_400, "10:00"],
    [1, "0:01"],
    [3_600_000, "1:00:00"],
    [3_725_000, "1:02:05"],
    [36_000_000, "10:00:00"],
  ])("%i ms left reads %s", (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });

  it("is shown only while a readable start lies ahead", () => {
    const now = Date.parse("2026-03-01T10:00:00Z");
    const at = (scheduledAt: unknown) => buildCard("reminder", { type: "r", event: { id: "e", scheduledAt } });
    expect(countdownAt(at("2026-03-01T10:04:07Z"), now)).toBe("4:07");
    expect(countdownAt(at(now + 90 * 60_000), now)).toBe("1:30:00");
    expect(countdownAt(at("2026-03-01T10:00:00Z"), now)).toBeUndefined();
    // A date far ahead shows no countdown; one a day ahead still does.
    expect(countdownAt(at("+275000-01-01T00:00:00Z"), now)).toBeUndefined();
    expect(countdownAt(at(now + 24 * 3_600_000), now)).toBe("24:00:00");
    expect(countdownAt(at(now + 24 * 3_600_000 + 1000), now)).toBeUndefined();
    expect(countdownAt(at("next tuesday"), now)).toBeUndefined();
    expect(countdownAt(at(undefined), now)).toBeUndefined();
  });
});
