import { describe, expect, it, beforeAll, vi, afterEach } from "vitest";
import { configureFormatters } from "../../lib/format";
import { channelOf, readMeeting, readNotes, readSummary, speakerIdOf, statusTone } from "./record";
import { liveSummaryBody, listBody, nextPageNumber, shapeList, upcomingSummaryBody, type ListPage } from "./list";
import { isMeetingLink } from "./notetaker";
import { acceptedFile, batchLanguageFor, formatBytes, MAX_UPLOAD_BYTES, titleFromFile } from "./uploadRules";
import { htmlLines, summaryBlocks, timelineTime } from "./detail";
import { applyLiveMessage, highlight, oldSpeakerName, speakerFigures, type LiveState } from "./transcript";
import { lineLabel } from "../../features/recording/transcript";
import { nowInTimeZone } from "../../lib/format/timezone";
import { nested } from "../../test/nested";

beforeAll(() =>
  configureFormatters(() => ({
    locale: "en-US", language: "en-US", country: "US", dateFormat: "MM/DD/YYYY", firstDay: "sunday",
    timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before",
  })),
);

describe("the meeting record", () => {
  it.each([
    [undefined, "recorded", "Recorded"],
    ["ongoing", "live", "Ongoing"],
    ["live", "live", "Live"],
    ["scheduled", "upcoming", "Scheduled"],
    ["upcoming", "upcoming", "Upcoming"],
    ["in_progress", "in_progress", "In Progress"],
    ["needsReview", "needsReview", "Needs Review"],
  ])("status %s reads as %s labelled %s", (raw, status, label) => {
    const m = readMeeting({ id: "m1", status: raw === undefined ? undefined : { value: raw } });
    expect([m.status, m.statusDisplay]).toEqual([status, label]);
  });

  it.each([
    ["ongoing", "in_progress"], ["Cancelled", "canceled"], ["pending", "upcoming"], ["processing", "recording"], ["weird", "unknown"],
  ])("row tone of %s is %s", (raw, tone) => expect(statusTone(raw)).toBe(tone));

  it.each([
    [{ source: "microphone", speaker_id: "loop:4" }, 2, "mic:0"],
    [{ speaker_id: "loop:3" }, 0, "loop:3"],
    [{ speaker_id: "7" }, 0, "loop:7"],
    [{ speaker_id: 2 }, 0, "loop:2"],
    [{ speaker_id: "alice" }, 1, "loop:1"],
    [{}, -1, null],
  ])("speaker id of %j at %i is %s", (u, position, id) => expect(speakerIdOf(u, position)).toBe(id));

  it.each([
    ["a person with an id", { name: "Dana Whitfield", value: "p-dana" }, { name: "Dana Whitfield", value: "p-dana" }],
    ["a person without one", { name: "Ada Lovelace" }, { name: "Ada Lovelace", value: "" }],
    ["a person in an attribute wrapper", { value: { name: "Bo", value: "p-bo" } }, { name: "Bo", value: "p-bo" }],
    ["bare text", "Ann", { name: "Ann", value: "Ann" }],
    ["nothing", undefined, null],
    ["wrappers nested 20,000 deep", nested(20_000, (v) => ({ value: v }), { name: "Deep" }), null],
  ])("reads the creator from %s", (_, createdBy, expected) => expect(readMeeting({ id: "m", createdBy }).createdBy).toEqual(expected));

  it("takes participants from the utterances when none are given, and bare-text participants as e-mails", () => {
    const m = readMeeting({
      id: "m",
      participants: ["a@x.io", { name: "Bo", email: "bo@x.io" }],
      transcript: { utterances: [{ name: "Ann", start: 0, end: 2, words: "hi" }, { name: "Bo", start: 2, end: 3, words: "yo", speaker_id: "5" }] },
    });
    expect(m.participants).toEqual([{ name: null, email: "a@x.io" }, { name: "Bo", email: "bo@x.io" }]);
    expect(m.transcript).toMatchObject({ kind: "structured", participants: ["Ann", "Bo"] });
    if (m.transcript?.kind === "structured") expect(m.transcript.utterances.map((u) => u.speaker_id)).toEqual(["loop:0", "loop:5"]);
    expect(readMeeting({ id: "t", transcript: "  plain words " }).transcript).toEqual({ kind: "text", text: "  plain words " });
    expect(readMeeting({ id: "t", transcript: "   " }).transcript).toBeNull();
  });

  it.each([
    ["bare text", "remember the budget", [{ type: "note", start: 0, text: "remember the budget" }]],
    ["a list with odd types", [{ type: "star", start: 12, text: "x" }, { type: "other", text: "y" }, "z"], [
      { type: "star", start: 12, text: "x" }, { type: "note", start: 0, text: "y" }, { type: "note", start: 0, text: "z" },
    ]],
    ["nothing", null, []],
  ])("notes from %s", (_name, value, notes) => expect(readNotes(value)).toEqual(notes));

  it("reads the three summary forms", () => {
    // Sub-contents nested 20,000 deep: the first levels are read, the rest left out.
    const deep = readSummary({ general: [{ title: "Topics", elements: [nested(20_000, (v) => ({ content: "level", subContent: [v] }), { content: "bottom" })] }] });
    const section = deep.summaryStructured?.summaryValue?.general[0];
    let depth = 0;
    for (let e = section?.elements[0]; e; e = e.subContent[0]) depth++;
    expect(depth).toBe(8);
    expect(summaryBlocks(deep)?.length).toBe(1);
    const perCategory = readSummary({ general: [{ title: "Topics", elements: [{ start: 30, content: "b" }, { start: 5, content: "a", subContent: [{ content: "a1" }] }] }] });
    expect(perCategory.summaryStructured?.summaryValue?.general?.[0]?.elements.map((e) => e.content)).toEqual(["a", "b"]);
    const general = readSummary({ summaries: { general: { sections: [{ title: "Recap" }], value: { Recap: "<p>One</p><p>Two &amp; three</p>" } } } });
    expect(summaryBlocks(general)).toEqual([{ kind: "lines", key: "general:0", title: "Recap", lines: ["One", "Two & three"] }]);
    expect(readSummary("Short recap.")).toEqual({ summary: "Short recap.", summaryStructured: null });
    expect(readSummary("")).toEqual({ summary: null, summaryStructured: null });
  });

  it("shows a meeting purpose as lines and other sections as timelines, general first", () => {
    const s = readSummary({
      risks: [{ title: "Risks", elements: [{ start: 3725, content: "Budget", subContent: [{ content: "x" }, { content: "y" }] }] }],
      general: [{ title: " Meeting Purpose ", description: "Plan Q3", elements: [] }, { title: "Empty", elements: [] }],
    });
    expect(summaryBlocks(s)).toEqual([
      { kind: "lines", key: "general:0", title: " Meeting Purpose ", lines: ["Plan Q3"] },
      { kind: "timeline", key: "risks:0", title: "Risks", items: [{ time: "1:02:05", title: "Budget", description: "x\ny" }] },
    ]);
    expect(timelineTime(65)).toBe("01:05");
  });

  it("reads HTML as text: list items are lines, tags and handlers are dropped", () => {
    expect(htmlLines('<ul><li>First</li><li>Second <img src=x onerror="alert(1)"></li></ul><p></p>')).toEqual(["First", "Second"]);
  });

  it.each([
    [{ meetingUrl: "tel:+155501", title: "Sync" }, "phone"],
    [{ title: "Weekly call" }, "phone"],
    [{ title: "Recall planning", meetingUrl: "https://meet.google.com/x" }, "video"],
    [{ title: "Memo review", meetingUrl: "https://zoom.us/j/1" }, "text"],
    [{ title: "Voice memo" }, "text"],
    [{ title: "Voice sync", meetingUrl: "https://zoom.us/j/1" }, "audio"],
    [{ title: "Standup" }, "audio"],
    [{ title: "Standup", status: "scheduled" }, "video"],
  ])("channel of %j is %s", (raw, channel) => expect(channelOf(readMeeting({ id: "c", ...raw }))).toBe(channel));
});

describe("the meeting list", () => {
  const page = (n: number, total: number): ListPage => ({ meetings: Array.from({ length: n }, (_, i) => ({ id: `m${i}` })), total });
  it.each([
    ["50 of total 50", [page(50, 50)], undefined],
    ["50 of total 0", [page(50, 0)], 2],
    ["49 of total 0", [page(49, 0)], undefined],
    ["49 of total 120", [page(49, 120)], undefined],
    ["100 of total 120", [page(50, 120), page(50, 120)], 3],
  ])("%s: next page %s", (_name, pages, next) => expect(nextPageNumber(pages)).toBe(next));

  it("asks with the scope, the status filter and the search", () => {
    expect(listBody({ scope: "my", filter: "live", search: " kick " }, ["id", "title"])).toEqual({
      ownership: "OWNED", filter: { status: "live" }, attributes: ["id", "title"], searchTerm: "kick", by: "startTime", sort: "desc", perPage: 50,
    });
    const all = listBody({ scope: "all", filter: "audio", search: "" }, null);
    expect(all).not.toHaveProperty("ownership");
    expect(all).not.toHaveProperty("searchTerm");
    expect(all.filter).toBeNull();
    expect(all.attributes).toContain("visibility");
    expect(listBody({ scope: "team", filter: "all", search: "" }, null).ownership).toBe("SHARED");
  });

  it("keeps ongoing meetings out of the date groups unless the filter is live", () => {
    const pages: ListPage[] = [{ total: 3, meetings: [
      { id: "a", status: "ongoing", startTime: Date.UTC(2026, 0, 5, 10) },
      { id: "b", status: "completed", startTime: Date.UTC(2026, 0, 5, 9) },
      { id: "c", status: "scheduled", startTime: Date.UTC(2026, 0, 6, 9) },
      { id: "d", startTime: Date.UTC(2026, 0, 4, 9), title: "Phone sync" },
    ] }];
    const ids = (f: Parameters<typeof shapeList>[1], rec: string | null = null) => shapeList(pages, f, rec).map((g) => g.meetings.map((m) => m.id));
    expect(ids("all")).toEqual([["b"], ["d"]]);
    expect(ids("live")).toEqual([["a", "b"], ["c"], ["d"]]);
    expect(ids("phone")).toEqual([["d"]]);
    expect(ids("all", "b")).toEqual([["d"]]);
  });

  it("builds the summaries' bodies on a fixed clock and zone", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-01T12:00:00Z"));
    const now = String(nowInTimeZone("Asia/Kolkata").getTime());
    expect(now).toBe(String(Date.parse("2026-03-01T17:30:00Z")));
    expect(liveSummaryBody(now, "all")).toEqual({
      attributes: ["id", "title", "startTime", "endTime", "meetingUrl"],
      filter: { $and: [{ startTime: { $before: now } }, { $or: [{ endTime: { $since: now } }, { endTime: { $eq: null } }] }, { status: { $eq: "ongoing" } }] },
      by: "startTime", sort: "asc",
    });
    expect(upcomingSummaryBody(now, "my")).toEqual({
      ownership: "OWNED", attributes: ["id", "title", "startTime", "meetingUrl"],
      filter: { $and: [{ startTime: { $since: now } }, { status: { $eq: "scheduled" } }] },
      by: "startTime", sort: "asc", pageNumber: 1, perPage: 20,
    });
  });
  afterEach(() => vi.useRealTimers());
});

describe("dialog rules", () => {
  it.each([
    ["https://zoom.us/j/123", true],
    ["https://us02web.zoom.us/j/123", true],
    ["https://meet.google.com/abc-defg-hij", true],
    ["https://teams.live.com/meet/1", true],
    ["https://evilzoom.us/j/1", false],
    ["https://zoom.us.evil.com/j/1", false],
    ["not a url", false],
    ["javascript:alert(1)//zoom.us", false],
    ["   ", false],
  ])("meeting link %s: %s", (url, ok) => expect(isMeetingLink(url)).toBe(ok));

  it.each([
    ["/home/u/Desktop/call.WAV", true], ["C:\\rec\\take.m4a", true], ["/tmp/notes.txt", false], ["/tmp/noext", false],
  ])("picker takes %s: %s", (path, ok) => expect(acceptedFile(path)).toBe(ok));

  it.each([
    ["speechmatics", "multi", "multi"], ["speechmatics", "bs", "en"], ["assemblyai", "bs", "bs"], ["deepgram", "xx", "en"],
  ] as const)("%s keeps %s as %s", (provider, language, kept) => expect(batchLanguageFor(provider, language)).toBe(kept));

  it.each([[MAX_UPLOAD_BYTES, "500 MB"], [1536, "1.5 KB"], [900, "900 B"], [12 * 1024 * 1024, "12 MB"]])("%i bytes read %s", (n, text) =>
    expect(formatBytes(n)).toBe(text),
  );
  it("suggests the file name without its extension", () => expect(titleFromFile("q3.review.mp4")).toBe("q3.review"));
});

describe("transcript", () => {
  const base: LiveState = { lines: [], speakers: ["Ann", "Bo"], labels: { "loop:0": "Ann", "loop:1": "Bo" } };
  it("adds, replaces and renames live lines", () => {
    let s = applyLiveMessage(base, { utterance: { words: "hi", start: 1.5, speaker: "Cy" } });
    expect(s.speakers).toEqual(["Ann", "Bo", "Cy"]);
    expect(s.lines).toEqual([{ id: 0, source: "speaker", speaker: "loop:2", text: "hi", start_ms: 1500 }]);
    s = applyLiveMessage(s, { utterance: { words: "hi there", speaker: "Cy" }, update: true });
    expect(s.lines).toEqual([{ id: 0, source: "speaker", speaker: "loop:2", text: "hi there", start_ms: 0 }]);
    s = applyLiveMessage(s, { nameMap: { Bo: "Bob" } });
    expect(s.speakers).toEqual(["Ann", "Bob", "Cy"]);
    expect(s.labels).toEqual({ "loop:0": "Ann", "loop:1": "Bob", "loop:2": "Cy" });
    expect(applyLiveMessage(s, { other: 1 })).toBe(s);
  });

  it("labels lines and finds the name a rename replaces", () => {
    expect(lineLabel({ speaker: "mic:0", source: "microphone" }, {})).toBe("YOU");
    expect(lineLabel({ speaker: "loop:2", source: "speaker" }, {})).toBe("SPEAKER C");
    expect(lineLabel({ speaker: "loop:2", source: "speaker" }, { "loop:2": "Dee" })).toBe("Dee");
    expect(oldSpeakerName("loop:1", {}, ["Ann", "Bo"], null)).toBe("Bo");
    expect(oldSpeakerName("mic:0", {}, [], "Me")).toBe("Me");
    expect(oldSpeakerName("loop:9", {}, ["Ann"], null)).toBeNull();
  });

  it("sums each remote speaker's time", () => {
    const m = readMeeting({ id: "x", transcript: { participants: ["Ann", "Bo"], utterances: [
      { name: "Ann", start: 0, end: 3, words: "a", speaker_id: "loop:0" },
      { name: "Bo", start: 3, end: 4, words: "b", speaker_id: "loop:1" },
      { name: "Me", start: 4, end: 9, words: "c", source: "microphone" },
    ] } });
    if (m.transcript?.kind !== "structured") throw new Error("structured");
    expect(speakerFigures(m.transcript, {}).map((f) => [f.id, f.name, f.share])).toEqual([["loop:0", "Ann", 0.75], ["loop:1", "Bo", 0.25]]);
  });

  it("highlights matches without regard to accents or case", () => {
    expect(highlight("Café meeting", "cafe")).toEqual([{ text: "Café", match: true }, { text: " meeting", match: false }]);
    expect(highlight("no hit", "zzz")).toEqual([{ text: "no hit", match: false }]);
  });
});
