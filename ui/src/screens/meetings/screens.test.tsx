// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost } from "../../shell";
import { renderScreen, type CloudRoutes, type CloudRequest } from "../../test/renderScreen";
import { ServedFile } from "../../test/servedFile";
import MeetingsScreen from "./MeetingsScreen";
import MeetingDetail from "./MeetingDetail";
import { configureFormatters } from "../../lib/format";
import { toast } from "sonner";
import { loadLanguage } from "../../i18n";
import * as reporting from "../../lib/reporting";

const ORG = "acme";
const BASE = `/v1/${ORG}/projects/main`;
const me = { personId: "p1", name: "Ada", config: { lastOrg: { name: ORG, id: 1, timezoneId: "UTC" }, lastProject: { name: "main", id: 7 } } };
const owner = { projectPermissions: [{ orgName: ORG, projectName: "main", roleId: "preset:project:owner" }] };
const viewer = { projectPermissions: [{ orgName: ORG, projectName: "main", roleId: "preset:project:viewer" }] };
const calendar = { _embedded: { integrations: [{ type: "google", status: "active", labels: ["CALENDAR"], projectId: 7 }] } };
const DAY = 86_400_000;
const past = Date.now() - 2 * DAY;
const meeting = (id: string, extra: Record<string, unknown> = {}) => ({ id, title: `Meeting ${id}`, status: "completed", startTime: past, endTime: past + 1_800_000, participants: ["a@x.io"], createdBy: { name: "Ada Lovelace" }, ...extra });

// The list answers by the body: summaries by their filter, pages by number.
function cloud(list: (body: Record<string, unknown>) => { status?: number; body?: unknown } | Promise<{ status?: number; body?: unknown }>, more: CloudRoutes = {}, permissions = owner): CloudRoutes {
  return {
    "GET /v1/me": { body: me },
    "GET /v1/myself": { body: permissions },
    "GET /v1/integrations": { body: calendar },
    [`GET ${BASE}/meetings/attributes`]: { body: { attributes: ["id", "title", "status", "startTime", "endTime", "participants", "createdBy", "meetingUrl"] } },
    [`POST ${BASE}/meetings/list`]: (r) => {
      const body = r.body as Record<string, unknown>;
      const filter = JSON.stringify(body.filter ?? null);
      if (filter.includes('"ongoing"')) return { body: { meetings: [meeting("live-1", { title: "Live standup", status: "ongoing" })], total: 1 } };
      if (filter.includes('"scheduled"')) return { body: { meetings: [meeting("up-1", { title: "Planning next week", status: "scheduled" })], total: 1 } };
      return list(body);
    },
    ...more,
  };
}
const listRequests = (requests: CloudRequest[]) =>
  requests.filter((r) => r.path === `${BASE}/meetings/list` && !JSON.stringify((r.body as { filter?: unknown }).filter ?? null).includes("$and"));

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}
const routes = (
  <>
    <Routes>
      <Route path="/meetings" element={<MeetingsScreen />} />
      <Route path="/meetings/:id" element={<MeetingDetail />} />
    </Routes>
    <Where />
  </>
);

beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
  // jsdom lays nothing out: the lists' boxes get a window's height.
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") || this.hasAttribute("data-transcript-lines") ? 600 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

describe("the meetings list", () => {
  it("shows a skeleton, then the live, upcoming and dated sections, and opens a row by its encoded path", async () => {
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    const page = { body: { meetings: [meeting("a/b", { title: "Design review" }), meeting("c", { status: "ongoing" })], total: 2 } };
    renderScreen(routes, { path: "/meetings", cloud: cloud(() => held.then(() => page)) });
    // The page stays on its skeleton while the list is on its way.
    await waitFor(() => expect(document.querySelector('[data-query-state="loading"]')).not.toBeNull());
    expect(screen.queryByText("Design review")).toBeNull();
    answer();
    await screen.findByText("Design review");
    expect(document.querySelector('[data-query-state="loading"]')).toBeNull();
    expect(screen.getByText("Live Now")).toBeTruthy();
    expect(screen.getByText("Live standup")).toBeTruthy();
    expect(screen.getByText("Planning next week")).toBeTruthy();
    // An ongoing meeting belongs to the live section, never to a date group without the filter.
    expect(screen.queryByText("Meeting c")).toBeNull();
    expect(screen.getAllByText("In progress").length).toBe(1);
    expect(screen.getByText("Scheduled")).toBeTruthy();
    fireEvent.click(screen.getByText("Design review").closest("button")!);
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/meetings/a%2Fb"));
  });

  it("reads every list answer the cloud gives under `_embedded`: rows, Live Now, upcoming and search hits", async () => {
    const embedded = (meetings: unknown[]) => ({ body: { _embedded: { meetings }, total: meetings.length } });
    renderScreen(routes, {
      path: "/meetings",
      cloud: cloud(() => ({}), {
        [`POST ${BASE}/meetings/list`]: (r) => {
          const b = r.body as Record<string, unknown>;
          const filter = JSON.stringify(b.filter ?? null);
          if (filter.includes('"ongoing"')) return embedded([meeting("live-1", { title: "Live standup", status: "ongoing" })]);
          if (filter.includes('"scheduled"')) return embedded([meeting("up-1", { title: "Planning next week", status: "scheduled" })]);
          return embedded(b.searchTerm === "road" ? [meeting("s", { title: "Roadmap sync" })] : [meeting("x", { title: "Kickoff" })]);
        },
      }),
    });
    await screen.findByText("Kickoff");
    expect(screen.getByText("Live Now")).toBeTruthy();
    expect(screen.getByText("Live standup")).toBeTruthy();
    expect(screen.getByText("Planning next week")).toBeTruthy();
    await userEvent.setup().type(screen.getByRole("searchbox"), "road");
    await screen.findByText("Roadmap sync", {}, { timeout: 5000 });
  });

  it("builds each summary fetch from the time then: an idle screen asks 90 s later with a time 90 s later", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const view = renderScreen(routes, { path: "/meetings", cloud: cloud(() => ({ body: { meetings: [meeting("x", { title: "Kickoff" })], total: 1 } })) });
      await screen.findByText("Live standup");
      type Live = { filter: { $and: [{ startTime: { $before: string } }] } };
      const liveTimes = () =>
        view.requests.filter((r) => r.path === `${BASE}/meetings/list` && JSON.stringify(r.body).includes('"ongoing"')).map((r) => Number((r.body as Live).filter.$and[0].startTime.$before));
      const upcomingTimes = () =>
        view.requests.filter((r) => r.path === `${BASE}/meetings/list` && JSON.stringify(r.body).includes('"scheduled"')).map((r) => JSON.stringify(r.body));
      const [first] = liveTimes();
      const firstUpcoming = upcomingTimes()[0];
      await act(() => vi.advanceTimersByTimeAsync(90_000));
      await waitFor(() => expect(liveTimes().length).toBeGreaterThanOrEqual(3));
      expect(liveTimes().at(-1)! - first!).toBeGreaterThanOrEqual(90_000);
      expect(upcomingTimes().at(-1)).not.toBe(firstUpcoming);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["with a calendar", calendar, [] as string[]],
    ["without a calendar", { _embedded: { integrations: [] } }, ["Join meeting via link", "Schedule meeting"]],
  ])("describes each New Meeting item, and says on each item a calendar would enable why it is off (%s)", async (_, integrations, off) => {
    renderScreen(routes, { path: "/meetings", cloud: cloud(() => ({ body: { meetings: [], total: 0 } }), { "GET /v1/integrations": { body: integrations } }) });
    const user = userEvent.setup();
    await screen.findByText("Live standup");
    await waitFor(() => expect(screen.getByRole("button", { name: /New Meeting/ })).toBeTruthy());
    await user.click(screen.getByRole("button", { name: /New Meeting/ }));
    const hint = "Connect your calendar to enable this";
    const described = (name: string, description: string) => screen.getByRole("menuitem", { name, description: off.includes(name) ? `${description} ${hint}` : description });
    await waitFor(() => expect(screen.getAllByRole("menuitem").filter((i) => i.getAttribute("aria-disabled") === "true").length).toBe(off.length));
    const items = [
      described("Record this device", "Capture system audio · no bot joins"),
      described("Join meeting via link", "Notetaker joins your Zoom, Meet, or Teams call"),
      described("Schedule meeting", "Set up a future meeting"),
      described("Upload recording", "Video or audio · max 500 MB"),
    ];
    expect(items.filter((i) => i.getAttribute("aria-disabled") === "true").map((i) => i.textContent?.split(" ")[0])).toEqual(off.map((n) => n.split(" ")[0]));
    // The hint stands with the items it concerns, not once under the menu.
    expect(screen.queryAllByText(hint).length).toBe(off.length);
  });

  it("says there are no meetings, and shows the error with a Retry that asks again", async () => {
    let fail = true;
    renderScreen(routes, { path: "/meetings", cloud: cloud(() => (fail ? { status: 400, body: { errors: [{ message: "bad" }] } } : { body: { meetings: [], total: 0 } })) });
    await screen.findByText("Failed to load meetings.");
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    // The summaries still have rows, so the list shows them rather than the empty state.
    await screen.findByText("Live standup");
  });

  it("shows the empty state when no section has rows", async () => {
    const routesEmpty = cloud(() => ({ body: { meetings: [], total: 0 } }), {
      [`POST ${BASE}/meetings/list`]: () => ({ body: { meetings: [], total: 0 } }),
    });
    renderScreen(routes, { path: "/meetings", cloud: routesEmpty });
    await screen.findByText("No meetings yet");
    expect(screen.getByText("You don't have any meetings scheduled yet.")).toBeTruthy();
  });

  it("asks with the search text only after the pause, and shows no results without the upcoming rows", async () => {
    const view = renderScreen(routes, {
      path: "/meetings",
      cloud: cloud(() => ({}), {
        // Nothing live, so that a search without hits leaves every section empty.
        [`POST ${BASE}/meetings/list`]: (r) => {
          const b = r.body as Record<string, unknown>;
          if (JSON.stringify(b.filter ?? null).includes('"scheduled"')) return { body: { meetings: [meeting("up-1", { title: "Planning next week" })], total: 1 } };
          if (JSON.stringify(b.filter ?? null).includes("$and")) return { body: { meetings: [], total: 0 } };
          return { body: { meetings: b.searchTerm ? [] : [meeting("x", { title: "Kickoff" })], total: 0 } };
        },
      }),
    });
    await screen.findByText("Planning next week");
    await screen.findByText("Kickoff");
    const user = userEvent.setup();
    await user.type(screen.getByRole("searchbox"), "zzz");
    await screen.findByText("No results found", {}, { timeout: 5000 });
    const searches = listRequests(view.requests).map((r) => (r.body as { searchTerm?: string }).searchTerm).filter(Boolean);
    // Typed letter by letter within the pause: one search for the whole text.
    expect(searches).toEqual(["zzz"]);
    expect(screen.queryByText("Planning next week")).toBeNull();
  });

  it("asks for page 2 only while the last page was full and the total not reached; a refused page shows nothing and is reported", async () => {
    const captured = vi.spyOn(reporting, "captureError");
    const full = Array.from({ length: 50 }, (_, i) => meeting(`p${i}`, { startTime: past - i * 60_000 }));
    const view = renderScreen(routes, {
      path: "/meetings",
      cloud: cloud((b) => (b.pageNumber === 1 ? { body: { meetings: full, total: 0 } } : { status: 500, body: {} })),
    });
    const box = await screen.findByRole("list", { name: "Meetings" });
    act(() => {
      box.scrollTop = 100_000;
      fireEvent.scroll(box);
    });
    const pages = () => listRequests(view.requests).map((r) => (r.body as { pageNumber: number }).pageNumber);
    await waitFor(() => expect(pages()).toContain(2), { timeout: 5000 });
    // Refused (and retried by the list's rule): it is reported, nothing is said, the first page
    // stays, and no page after it is asked for.
    const reported = () => captured.mock.calls.filter(([, , extra]) => extra?.message === "Failed to fetch more meetings.").length;
    await waitFor(() => expect(reported()).toBe(1), { timeout: 10_000 });
    expect(screen.queryByText("Failed to load meetings.")).toBeNull();
    expect(screen.getByRole("list", { name: "Meetings" })).toBe(box);
    expect(pages().filter((n) => n === 1).length).toBe(1);
    expect(pages()).not.toContain(3);
    expect(reported()).toBe(1);
  });

  it("sends the note-taker with the link checked on every change", async () => {
    const view = renderScreen(routes, {
      path: "/meetings",
      cloud: cloud(() => ({ body: { meetings: [], total: 0 } }), { [`POST ${BASE}/meetings/join`]: { body: { meeting_id: "n1" } } }),
    });
    await screen.findByText("Live standup");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: /New Meeting/ }));
    await user.click(await screen.findByRole("menuitem", { name: "Join meeting via link" }));
    const dialog = await screen.findByRole("dialog", { name: "Send notetaker" });
    const send = within(dialog).getByRole("button", { name: "Send notetaker" });
    await user.type(within(dialog).getByLabelText(/Meeting URL/), "https://evilzoom.us/j/1");
    await within(dialog).findByText("Enter a Zoom, Google Meet, or Microsoft Teams link.");
    expect((send as HTMLButtonElement).disabled).toBe(true);
    await user.clear(within(dialog).getByLabelText(/Meeting URL/));
    await user.type(within(dialog).getByLabelText(/Meeting URL/), " https://us02web.zoom.us/j/9 ");
    await user.type(within(dialog).getByLabelText(/Meeting title/), " Board sync ");
    await waitFor(() => expect((send as HTMLButtonElement).disabled).toBe(false));
    await user.click(send);
    await waitFor(() => expect(view.requests.find((r) => r.path.endsWith("/meetings/join"))?.body).toEqual({ meeting_url: "https://us02web.zoom.us/j/9", meeting_name: "Board sync", language: "en" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("uploads a recording picked from any folder and opens its meeting", async () => {
    const host = createMockShellHost();
    host.handle("get_daemon_repair_status", () => 0);
    host.handle("plugin:dialog|open", () => ["/home/ada/Music/standup call.wav"]);
    new ServedFile("/home/ada/Music/standup call.wav", new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4])).serve(host);
    renderScreen(routes, {
      path: "/meetings",
      host,
      cloud: cloud(() => ({ body: { meetings: [], total: 0 } }), {
        [`GET ${BASE}/meetings/up%2F1`]: { body: { meeting: meeting("up/1", { title: "standup call" }) } },
      }),
    });
    // The upload is a multipart body, which the route table does not read: taken here.
    let uploaded: { url: string; file: File; title: unknown } | undefined;
    const routed = globalThis.fetch;
    vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input instanceof Request ? input.url : input);
      if (!url.includes("/stt/transcribe")) return routed(input, init);
      const form = init!.body as FormData;
      uploaded = { url, file: form.get("file") as File, title: form.get("title") };
      return new Response(JSON.stringify({ meeting_id: "up/1", utterance_count: 3, duration_s: 8 }), { status: 200, headers: { "Content-Type": "application/json" } });
    });
    await screen.findByText("Live standup");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: /New Meeting/ }));
    await user.click(await screen.findByRole("menuitem", { name: "Upload recording" }));
    const dialog = await screen.findByRole("dialog", { name: "Upload recording" });
    expect(within(dialog).getByText("Maximum file size: 500 MB")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Browse files" }));
    await within(dialog).findByText("standup call.wav");
    expect((within(dialog).getByLabelText("Title") as HTMLInputElement).value).toBe("standup call");
    await user.click(within(dialog).getByRole("button", { name: "Upload" }));
    await waitFor(() => expect(uploaded).toBeDefined(), { timeout: 5000 });
    expect(uploaded!.url).toContain(`${BASE}/stt/transcribe?provider=deepgram&model=nova-3&language=en`);
    expect(uploaded!.file.name).toBe("standup call.wav");
    expect(new Uint8Array(await uploaded!.file.arrayBuffer())).toEqual(new Uint8Array([82, 73, 70, 70, 1, 2, 3, 4]));
    expect(uploaded!.title).toBe("standup call");
    // The dialog waits for the cloud to settle before it opens the meeting.
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/meetings/up%2F1"), { timeout: 15_000 });
  });

  it("refuses a file over 500 MiB before reading it", async () => {
    const host = createMockShellHost();
    host.handle("get_daemon_repair_status", () => 0);
    host.handle("plugin:dialog|open", () => ["/tmp/huge.mp4"]);
    const reads: number[] = [];
    host.handle("plugin:fs|read_file_range", (args) => {
      reads.push(Number(args.length));
      return { data: "AA==", size: 600 * 1024 * 1024, stamp: "x" };
    });
    const view = renderScreen(routes, { path: "/meetings", host, cloud: cloud(() => ({ body: { meetings: [], total: 0 } })) });
    await screen.findByText("Live standup");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: /New Meeting/ }));
    await user.click(await screen.findByRole("menuitem", { name: "Upload recording" }));
    const dialog = await screen.findByRole("dialog", { name: "Upload recording" });
    await user.click(within(dialog).getByRole("button", { name: "Browse files" }));
    await within(dialog).findByText("huge.mp4");
    await user.click(within(dialog).getByRole("button", { name: "Upload" }));
    await within(dialog).findByRole("alert");
    expect(within(dialog).getByRole("alert").textContent).toBe("Maximum file size: 500 MB");
    expect(reads).toEqual([1]);
    expect(view.requests.some((r) => r.path.endsWith("/stt/transcribe"))).toBe(false);
    expect(within(dialog).getByRole("button", { name: "Try again" })).toBeTruthy();
  });
});

describe("one meeting", () => {
  const detail = (m: Record<string, unknown>, more: CloudRoutes = {}, permissions = owner) =>
    cloud(() => ({ body: { meetings: [], total: 0 } }), { [`GET ${BASE}/meetings/m1`]: { body: { meeting: m } }, ...more }, permissions);

  it("shows the not-found text for a missing meeting and an error with Retry for a failed load", async () => {
    renderScreen(routes, { path: "/meetings/gone", cloud: detail({}) });
    await screen.findByText("Meeting not found.");
    cleanup();
    // The cloud answering that it has no such meeting.
    renderScreen(routes, { path: "/meetings/m1", cloud: detail({}, { [`GET ${BASE}/meetings/m1`]: { body: { meeting: null } } }) });
    await screen.findByText("Meeting not found.");
    expect(screen.queryByText("Untitled meeting")).toBeNull();
    cleanup();
    let fail = true;
    renderScreen(routes, {
      path: "/meetings/m1",
      cloud: detail({}, { [`GET ${BASE}/meetings/m1`]: () => (fail ? { status: 500, body: {} } : { body: meeting("m1", { title: "Back again" }) }) }),
    });
    await screen.findByText("Couldn't load this meeting.", {}, { timeout: 8000 });
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await screen.findByRole("heading", { name: "Back again" });
  });

  it("renames with the trimmed title, refusing blanks, and says so only after the pause and the lists' refresh", async () => {
    const view = renderScreen(routes, {
      path: "/meetings",
      cloud: cloud(() => ({ body: { meetings: [meeting("m1", { title: "Old name" })], total: 1 } }), {
        [`GET ${BASE}/meetings/m1`]: { body: { meeting: meeting("m1", { title: "Old name" }) } },
        [`PUT ${BASE}/meetings/m1`]: { body: {} },
      }),
    });
    const listAsks = () => listRequests(view.requests).length;
    let asksWhenTold = -1;
    const success = vi.spyOn(toast, "success").mockImplementation((text) => {
      if (text === "Meeting renamed") asksWhenTold = listAsks();
      return 1;
    });
    const user = userEvent.setup();
    await user.click((await screen.findByText("Old name")).closest("button")!);
    await screen.findByRole("heading", { name: "Old name" });
    await user.click(screen.getByRole("button", { name: "Rename meeting" }));
    const dialog = await screen.findByRole("dialog", { name: "Rename meeting" });
    const input = within(dialog).getByTestId("rename-input");
    const save = within(dialog).getByRole("button", { name: "Save changes" }) as HTMLButtonElement;
    await user.clear(input);
    await user.type(input, "   ");
    expect(save.disabled).toBe(true);
    await user.clear(input);
    await user.type(input, "  New name {Enter}");
    await screen.findByRole("heading", { name: "New name" });
    expect(view.requests.find((r) => r.method === "PUT")?.body).toEqual({ attributesValues: { title: "New name" } });
    const asksAtSave = listAsks();
    expect(success).not.toHaveBeenCalledWith("Meeting renamed");
    await waitFor(() => expect(success).toHaveBeenCalledWith("Meeting renamed"), { timeout: 8000 });
    // The list, no longer on screen, was asked again before the rename was told.
    expect(asksWhenTold).toBeGreaterThan(asksAtSave);
  });

  it("refuses renaming and deleting a linked meeting without the manage right, sending nothing", async () => {
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { meetingUrl: "https://zoom.us/j/1" }), {}, viewer) });
    await screen.findByRole("heading", { name: "Meeting m1" });
    await waitFor(() => expect(view.requests.some((r) => r.path === "/v1/myself")).toBe(true));
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Delete meeting" }));
    await user.click(screen.getByRole("button", { name: "Rename meeting" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(view.requests.some((r) => r.method === "DELETE" || r.method === "PUT")).toBe(false);
  });

  it("deletes after the confirmation and returns to the list", async () => {
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { title: "Q3 review" }), { [`DELETE ${BASE}/meetings`]: { body: {} } }) });
    await screen.findByRole("heading", { name: "Q3 review" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Delete meeting" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete meeting?" });
    expect(within(confirm).getByText("“Q3 review” will be permanently deleted. This cannot be undone.")).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/meetings"));
    expect(view.requests.find((r) => r.method === "DELETE")?.search).toBe("?ids%5B%5D=m1");
  });

  it("writes the notes whole, and keeps the note being typed when a refetch brings the same notes", async () => {
    const notes = [{ type: "note", start: 0, text: "First" }, { type: "star", start: 12, text: "" }];
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { notes }), { [`PUT ${BASE}/meetings/m1`]: { body: {} } }) });
    await screen.findByText("First");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Add note" }));
    await user.type(screen.getByLabelText("Note"), "Second thought");
    await act(() => view.queries.refetchQueries());
    expect((screen.getByLabelText("Note") as HTMLTextAreaElement).value).toBe("Second thought");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(view.requests.find((r) => r.method === "PUT")?.body).toEqual({
        attributesValues: { notes: [{ type: "note", start: 0, text: "First" }, { type: "star", start: 12, text: "" }, { type: "note", start: 0, text: "Second thought" }] },
      }),
    );
  });

  it("keeps both of two quick reactions: the second write waits for the first and adds to its list", async () => {
    const transcript = { utterances: [{ name: "Ann", start: 3, end: 5, words: "Hello there" }, { name: "Bo", start: 9, end: 11, words: "Budget is fine" }] };
    // A cloud that keeps what it is sent, answering each write when the test says.
    let stored: unknown[] = [];
    const answers: (() => void)[] = [];
    const view = renderScreen(routes, {
      path: "/meetings/m1",
      cloud: detail(meeting("m1"), {
        [`GET ${BASE}/meetings/m1`]: () => ({ body: { meeting: meeting("m1", { transcript, notes: stored }) } }),
        [`PUT ${BASE}/meetings/m1`]: (r) =>
          new Promise((resolve) =>
            answers.push(() => {
              stored = (r.body as { attributesValues: { notes: unknown[] } }).attributesValues.notes;
              resolve({ body: {} });
            }),
          ),
      }),
    });
    await screen.findByRole("heading", { name: "Meeting m1" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("tab", { name: "Transcript" }));
    await screen.findByText("Budget is fine");
    const line = (text: string) => screen.getByText(text).closest(".meeting-line") as HTMLElement;
    await user.click(within(line("Hello there")).getByRole("button", { name: "Highlight" }));
    await user.click(within(line("Budget is fine")).getByRole("button", { name: "Concern" }));
    const puts = () => view.requests.filter((r) => r.method === "PUT");
    await waitFor(() => expect(puts().length).toBe(1));
    answers.shift()!();
    await waitFor(() => expect(puts().length).toBe(2));
    answers.shift()!();
    expect(puts().map((r) => (r.body as { attributesValues: { notes: unknown[] } }).attributesValues.notes)).toEqual([
      [{ type: "star", start: 3, text: "" }],
      [{ type: "star", start: 3, text: "" }, { type: "bad", start: 9, text: "" }],
    ]);
  });

  it("deleting a note while a new one is open writes the other notes, no blank one", async () => {
    const notes = [{ type: "note", start: 0, text: "First" }, { type: "note", start: 0, text: "Second" }];
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { notes }), { [`PUT ${BASE}/meetings/m1`]: { body: {} } }) });
    await screen.findByText("First");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Add note" }));
    const first = screen.getByText("First").closest("li") as HTMLElement;
    await user.click(within(first).getByRole("button", { name: "Delete note" }));
    await waitFor(() => expect(view.requests.find((r) => r.method === "PUT")?.body).toEqual({ attributesValues: { notes: [{ type: "note", start: 0, text: "Second" }] } }));
  });

  it("a refused notes write keeps the note being typed open with its text, says so, and leaves the cached meeting as it was", async () => {
    const error = vi.spyOn(toast, "error").mockReturnValue(1);
    const notes = [{ type: "note", start: 0, text: "First" }];
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { notes }), { [`PUT ${BASE}/meetings/m1`]: { status: 500, body: {} } }) });
    await screen.findByText("First");
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Add note" }));
    await user.type(screen.getByLabelText("Note"), "Call the bank");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Couldn't save your changes. Please try again."));
    expect((screen.getByLabelText("Note") as HTMLTextAreaElement).value).toBe("Call the bank");
    const cached = view.queries.getQueryData<{ notes: unknown }>(["desktop", "meetings", "details", ORG, "main", "m1"]);
    expect(cached?.notes).toEqual(notes);
  });

  it("names an unnamed speaker's lines by letter in the page's language", async () => {
    const transcript = { utterances: [{ start: 1, end: 2, words: "Bonjour", speaker_id: "loop:1" }] };
    const view = renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { transcript })) });
    await screen.findByRole("heading", { name: "Meeting m1" });
    await userEvent.setup().click(screen.getByRole("tab", { name: "Transcript" }));
    await screen.findByText("SPEAKER B");
    await act(async () => {
      await loadLanguage(view.i18n, "fr");
      await view.i18n.changeLanguage("fr");
    });
    await screen.findByText("INTERVENANT B");
  });

  it("shows a summary's HTML as text: no element of it reaches the page", async () => {
    const summary = { summaries: { general: { sections: [{ title: "Highlights" }], value: { Highlights: '<p>Budget &amp; plan</p><img src="x" onerror="window.__ran=1">' } } } };
    renderScreen(routes, { path: "/meetings/m1", cloud: detail(meeting("m1", { summary })) });
    await screen.findByRole("heading", { name: "Meeting m1" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("tab", { name: "Summary" }));
    await screen.findByText("Budget & plan");
    expect(document.querySelector("img")).toBeNull();
    expect((window as { __ran?: number }).__ran).toBeUndefined();
  });
});
