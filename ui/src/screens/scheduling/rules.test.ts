import { describe, expect, it } from "vitest";
import {
  bookingRecord, bookingTypeSchema, cloudDuration, createRecord, defaultBookingForm, durationLabel, formFromType, noticeLabel, readMeetingType, toCard, windowLabel,
} from "./booking";
import { parseTime, showTime } from "./time";
import { bookingBody, dayDisabled, pickerMonths, scheduleDefaults, splitEmails } from "./scheduleDialog";
import { deriveForm, saveBody, type ScheduleFormState } from "./schedulingTab";

describe("booking types", () => {
  it("sends a create with the slug and code words", () => {
    const form = { ...defaultBookingForm(), name: "  Intro   Call ", triggers: " demo, ,pricing ,, ", duration: 45 };
    expect(createRecord(form)).toEqual({
      title: "Intro   Call", duration: "45 m", location: "GOOGLE_MEET", meetingType: "INDIVIDUAL", isVisible: true,
      bookingWindowDuration: "30 d", bookingWindowMinNotice: "30 m", quorCodewords: { triggerWords: ["demo", "pricing"], confirm: true },
      slug: "intro-call", typeName: "intro-call",
    });
  });

  it.each([
    ["collective", "ALL"], ["round-robin", "ROUND_ROBIN"],
  ] as const)("a team booking with %s assignment is %s, its team a number, its hours upper-case", (assignmentType, meetingType) => {
    const form = { ...defaultBookingForm(), name: "Team", bookingScope: "team" as const, teamId: "12", assignmentType, useGlobalHours: false };
    const r = bookingRecord(form);
    expect(r).toMatchObject({ meetingType, teamId: 12 });
    expect((r.meetingHours as Record<string, unknown[]>).MONDAY).toEqual([{ startTime: "09:00", endTime: "17:00" }]);
    expect((r.meetingHours as Record<string, unknown[]>).SUNDAY).toEqual([]);
  });

  it("refuses a team booking without a team", () => {
    const r = bookingTypeSchema.safeParse({ ...defaultBookingForm(), name: "T", bookingScope: "team" });
    expect(r.success).toBe(false);
    expect(r.error?.issues.map((i) => [i.path.join("."), i.message])).toEqual([["teamId", "scheduling.teamRequired"]]);
    expect(bookingTypeSchema.safeParse({ ...defaultBookingForm(), name: "   " }).success).toBe(false);
  });

  it.each([
    [{ meetingType: "ALL", duration: "25 m" }, { bookingScope: "team", assignmentType: "collective", duration: 30 }],
    [{ meetingType: "ROUND_ROBIN", duration: "90 m" }, { bookingScope: "team", assignmentType: "round-robin", duration: 90 }],
    [{ duration: "15m" }, { bookingScope: "individual", assignmentType: "collective", duration: 15 }],
  ])("reads %j into the form", (record, form) => expect(formFromType(readMeetingType({ title: "x", ...record }))).toMatchObject(form));

  it("fills code words and custom hours from a stored type", () => {
    const f = formFromType(readMeetingType({ quorCodewords: { triggerWords: ["a", "b"] }, meetingHours: { MONDAY: [{ startTime: "10:00", endTime: "12:00" }] } }));
    expect(f.triggers).toBe("a, b");
    expect(f.useGlobalHours).toBe(false);
    expect(f.meetingHours.map((d) => d.enabled)).toEqual([true, false, false, false, false, false, false]);
  });

  it("makes a card of a record with defaults", () => {
    expect(toCard(readMeetingType({ id: 3, title: "Demo", slug: "ann", typeName: "demo", meetingType: "individual", orgName: "acme", projectName: "main" }))).toEqual({
      id: "3", name: "Demo", bookingLink: "ann/demo", isActive: true, triggers: [], type: "individual", teamName: "acme / main", defaultDuration: 30, videoconferencing: "google-meet",
    });
  });

  it.each([[45, "45 min"], [60, "1 h"], [90, "1.5 h"]])("duration %i shows %s", (m, text) => expect(durationLabel(m)).toBe(text));
  it("shows windows in days and notices without the blank", () => {
    expect(windowLabel("14 d")).toBe("14 days");
    expect(noticeLabel("24 h")).toBe("24h");
  });
  it.each([["", "30 m"], ["45m", "45 m"], [" 60 M ", "60 m"], ["1 h", "1 h"]])("duration %j goes as %j", (v, out) => expect(cloudDuration(v)).toBe(out));
});

describe("the time field", () => {
  it.each([
    ["9:05 pm", "12h", "21:05"], ["12:00 AM", "12h", "00:00"], ["12:30pm", "12h", "12:30"], ["13:00 pm", "12h", null], ["9:5 pm", "12h", null],
    ["21:05", "24h", "21:05"], ["24:00", "24h", null], ["9:05", "24h", null], ["23:60", "24h", null],
  ] as const)("%s in %s is %s", (text, format, value) => expect(parseTime(text, format)).toBe(value));
  it.each([["00:15", "12:15 AM"], ["13:05", "1:05 PM"], ["12:00", "12:00 PM"]])("%s shows %s", (v, text) => expect(showTime(v, "12h")).toBe(text));
});

describe("the schedule dialog", () => {
  it("books with the type's label, the slot split and the e-mails split", () => {
    const form = { ...scheduleDefaults(new Date(2026, 2, 4)), mode: "type" as const, kind: "intro-call", time: "10:30|AM", duration: "45m", participants: "a@x.io, b@x.io;\n c@x.io ,," };
    expect(bookingBody(form, "Europe/Paris")).toEqual({
      timezone: "Europe/Paris", day: "2026-03-04", meetingType: { title: "Intro Call", duration: "45 m", location: "GOOGLE_MEET" },
      slot: { time: "10:30", period: "AM" }, emails: ["a@x.io", "b@x.io", "c@x.io"], guests: [], externalGuests: [],
    });
    expect(bookingBody({ ...form, mode: "quick", title: " Sync ", time: "3|xx" }, "UTC")).toMatchObject({ meetingType: { title: "Sync" }, slot: { time: "3", period: null } });
    expect(splitEmails(" \n ")).toEqual([]);
  });
  it("disables past days and days without a free slot", () => {
    const slots = { "2026-03-05": [{ time: "9:00", period: "AM", available: false }], "2026-03-06": [{ time: "9:00", period: "AM", available: true }] };
    expect(["2026-03-03", "2026-03-05", "2026-03-06", "2026-03-07"].map((d) => dayDisabled(d, "2026-03-04", slots))).toEqual([true, true, false, true]);
    const months = pickerMonths(new Date(2026, 10, 20));
    expect([months.length, months[0], months[months.length - 1]]).toEqual([14, { year: 2026, month: 10 }, { year: 2027, month: 11 }]);
  });
});

describe("the scheduling tab", () => {
  const project = { schedule: { weeklyHours: { MONDAY: [{ startTime: "08:00" }] } }, beforeEvent: "10 m", afterEvent: "5 m", maximumMeetingsPerDay: 6 };
  it("takes the project's values unless the user keeps their own", () => {
    const stored = { schedulerSettings: { useProjectDefaults: true, schedule: { weeklyHours: { TUESDAY: [{ startTime: "11:00", endTime: "12:00" }] } }, beforeEvent: "15 m" } };
    const f = deriveForm(stored, project, "UTC");
    expect(f.weeklyHours.map((d) => d.enabled)).toEqual([true, false, false, false, false, false, false]);
    expect(f.weeklyHours[0]!.ranges).toEqual([{ startTime: "08:00", endTime: "17:00" }]);
    expect([f.bufferBeforeMinutes, f.bufferAfterMinutes, f.maxMeetingsPerDay]).toEqual(["10", "5", "6"]);
    const own = deriveForm({ schedulerSettings: { ...stored.schedulerSettings, useProjectDefaults: false } }, project, "UTC");
    expect(own.weeklyHours.map((d) => d.enabled)).toEqual([false, true, false, false, false, false, false]);
    expect([own.bufferBeforeMinutes, own.bufferAfterMinutes]).toEqual(["15", "30"]);
  });

  it.each([
    ["2 days", { value: "2", unit: "days" }], ["45 m", { value: "45", unit: "minutes" }], ["3 h", { value: "3", unit: "hours" }],
    ["soon", { value: "soon", unit: "hours" }], [undefined, { value: "4", unit: "hours" }],
  ])("minimum notice %j reads as %j", (notice, want) => {
    const f = deriveForm({ schedulerSettings: { minimumNotice: notice } }, undefined, "UTC");
    expect({ value: f.minimumNoticeValue, unit: f.minimumNoticeUnit }).toEqual(want);
  });

  it("defaults Monday to Friday without a schedule, and reads overrides with ids", () => {
    const f = deriveForm({ schedulerSettings: { schedule: undefined } }, { schedule: { overwrites: [{ date: "2026-05-01", timeRanges: [{ startTime: "10:00" }] }, { id: "x" }] } }, "UTC");
    expect(f.overrides).toEqual([{ id: "2026-05-01:10:00:17:00:0", date: "2026-05-01", startTime: "10:00", endTime: "17:00" }]);
    const none = deriveForm({}, undefined, "UTC");
    expect(none.weeklyHours.map((d) => d.enabled)).toEqual([true, true, true, true, true, false, false]);
    expect([none.defaultDurationMinutes, none.timeSlotsToSuggest, none.autoDetectIntent]).toEqual(["30", "3", true]);
  });

  it("keeps the stored project choice for a duration change and leaves it for a buffer change", () => {
    const stored = { schedulerSettings: { useProjectDefaults: true, minimumNotice: "2 days", outOfOffice: [{ a: 1 }], schedule: { holidays: ["h"] }, quorPreferences: { notifyBooked: true } } };
    const form: ScheduleFormState = deriveForm(stored, undefined, "UTC");
    const duration = saveBody(stored, { ...form, defaultDurationMinutes: "45" }, ["defaultDurationMinutes"], "Europe/Oslo", "UTC") as { timezone: string; schedulerSettings: Record<string, unknown> };
    expect(duration.timezone).toBe("Europe/Oslo");
    expect(duration.schedulerSettings).toMatchObject({
      useProjectDefaults: true, minimumNotice: "2 d", outOfOffice: [{ a: 1 }], maximumMeetingsPerDay: null,
      quorPreferences: { defaultDuration: "45 m", notifyBooked: true, numberOfSlots: 3, autodetectSchedulingIntent: true },
    });
    expect((duration.schedulerSettings.schedule as Record<string, unknown>).holidays).toEqual(["h"]);
    const buffer = saveBody(stored, { ...form, bufferBeforeMinutes: "5" }, ["bufferBeforeMinutes"], "UTC", "UTC") as { schedulerSettings: Record<string, unknown> };
    expect(buffer.schedulerSettings).toMatchObject({ useProjectDefaults: false, beforeEvent: "5 m" });
  });
});
