import { createHash } from "node:crypto";
import { expect, test, type Page } from "@playwright/test";
import { answerLive, freshInstall, installBridge } from "./bridge";
import { cloud, daemon, mintToken, newUser, speechToText } from "./cloud";
import { cloudOrigin } from "./cloudSettings";

const replies = {
  ...freshInstall,
  audio_get_recording_path: { value: "/home/ada/.local/share/corvane/logs/meeting-1.wav" },
  audio_start: { value: null },
  audio_stop: { value: null },
  audio_send_control: { value: null },
  // The start of a WAV file is all the upload needs here.
  "plugin:fs|read_file": { value: "UklGRiQAAABXQVZF" },
};

const calls = (page: Page, prefix = "audio_") =>
  page.evaluate((p) => window.__bridgeCalls.filter((c) => c.cmd.startsWith(p)), prefix);
const audio = (page: Page, event: Record<string, unknown>) => page.evaluate((e) => window.__emitNative("audio_event", e), event);

// A small recording: a WAV header and every byte value, so that any text or number conversion on
// the way to the cloud shows.
const recording = Buffer.concat([
  Buffer.from("RIFF\x24\x01\x00\x00WAVEfmt ", "latin1"),
  Buffer.from(Array.from({ length: 512 }, (_, i) => (i * 7) % 256)),
]);
const recordingPath = "/home/ada/.local/share/corvane/logs/meeting-1.wav";

// Signed in as a user of its own whose organization "ada org" must be encoded in the stream address.
// Reading the recording is answered by the test (with the bytes above).
async function openRecordingPanel(page: Page): Promise<{ user: string; token: string; readsAt: number[] }> {
  const user = newUser();
  const token = mintToken(user);
  await cloud.seedUser(user, { organizations: [{ name: "ada org", title: "Ada's", projects: ["main"] }] });
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  const readsAt: number[] = [];
  // Served the way the native file facility does: base64 ranges with the file's size and stamp.
  await answerLive(page, "plugin:fs|read_file_range", (args) => {
    const { offset, length } = args as { offset: number; length: number };
    readsAt.push(Date.now());
    return { data: recording.subarray(offset, offset + length).toString("base64"), size: recording.length, stamp: "1" };
  });
  await installBridge(page, { label: "main", replies, seed: { app, daemon: true }, live: ["plugin:fs|read_file_range"] });
  await page.goto("/");
  await expect(page.locator("[data-workspace]")).toHaveText("Ada's");
  await page.locator('.sidebar [data-panel="meetings"]').click();
  await page.getByRole("button", { name: "New Meeting" }).click();
  await page.getByRole("menuitem", { name: "Record this device" }).click();
  await expect(page.getByRole("heading", { name: "Ready to record?" })).toBeVisible();
  return { user, token, readsAt };
}

async function startRecording(page: Page) {
  await page.getByRole("button", { name: "Start recording", exact: true }).click();
  await expect(page.locator('[data-recording-view="live"]')).toHaveAttribute("data-recording", "true");
}

test.describe("recording a meeting", () => {
  test("asks for the recording path, then starts the capture with the panel's choices", async ({ page }) => {
    await openRecordingPanel(page);
    await page.getByLabel("Provider").click();
    await page.getByRole("option", { name: "Speechmatics" }).click();
    // Speechmatics has no automatic detection: the language becomes English.
    await expect(page.getByLabel("Language")).toHaveText("English");
    await page.getByLabel("Title").fill("  Weekly sync  ");
    await startRecording(page);
    const seen = await calls(page);
    expect(seen.map((c) => c.cmd)).toEqual(["audio_get_recording_path", "audio_start"]);
    const config = (seen[1]!.args as { config: Record<string, unknown> }).config;
    const ws = cloudOrigin.replace(/^http/, "ws");
    expect(config).toMatchObject({
      model: null,
      server_url: `${ws}/v1/ada%20org/projects/main/stt/stream?provider=speechmatics`,
      record_output_path: "/home/ada/.local/share/corvane/logs/meeting-1.wav",
      language: "en",
      title: "Weekly sync",
      diarize_model: null,
      meeting_url: null,
    });
    expect(config.session_id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(JSON.parse(config.provider_config as string).transcription_config.output_locale).toBe("en-US");
  });

  test("shows the scripted events as lines, ignores them while paused, and renames a speaker through the capture", async ({ page }) => {
    await openRecordingPanel(page);
    await startRecording(page);
    await expect(page.getByText("Waiting for speech...")).toBeVisible();
    await audio(page, { kind: "live", text: "Good morn", source: "speaker", speaker: "loop:1", confidence: 0.5, start_ms: 1200 });
    await expect(page.locator('.transcript-line[data-confirmed="false"]')).toHaveText(/Good morn/);
    await audio(page, { kind: "confirmed", text: "Good morning everyone.", source: "speaker", speaker: "loop:1", confidence: 0.9, start_ms: 1200, end_ms: 2600 });
    await audio(page, { kind: "confirmed", text: "good morning everyone", source: "microphone", speaker: "mic:0", confidence: 0.8, start_ms: 2000, end_ms: 2900 });
    await audio(page, { kind: "confirmed", text: "Morning! Shall we start?", source: "microphone", speaker: "mic:0", confidence: 0.9, start_ms: 6100, end_ms: 7000 });
    const lines = page.locator(".transcript-line");
    await expect(lines).toHaveCount(2);
    await expect(lines.nth(0)).toContainText("SPEAKER B");
    await expect(lines.nth(0)).toContainText("00:01");
    await expect(lines.nth(0)).toContainText("Good morning everyone.");
    await expect(lines.nth(1)).toContainText("YOU");
    await expect(lines.nth(1)).toHaveAttribute("data-source", "microphone");

    await page.getByRole("button", { name: "Pause" }).click();
    await expect(page.locator('[data-recording-view="live"]')).toHaveAttribute("data-paused", "true");
    await audio(page, { kind: "confirmed", text: "Said while paused.", source: "speaker", speaker: "loop:0", confidence: 0.9, start_ms: 9000, end_ms: 9500 });
    await audio(page, { kind: "levels", mic_db: -20, loopback_db: -30 });
    const frozen = await page.locator(".recording-clock").first().getAttribute("data-elapsed");
    await page.getByRole("button", { name: "Resume" }).click();
    await audio(page, { kind: "recorded", source: "speaker" });
    await audio(page, { kind: "confirmed", text: "After the pause.", source: "speaker", speaker: "loop:0", confidence: 0.9, start_ms: 12_000, end_ms: 12_500 });
    await expect(lines).toHaveCount(3);
    await expect(page.getByText("Said while paused.")).toHaveCount(0);
    expect(Number(await page.locator(".recording-clock").first().getAttribute("data-elapsed"))).toBeGreaterThanOrEqual(Number(frozen));

    await page.getByRole("button", { name: "SPEAKER B" }).click();
    await page.getByLabel("Rename speaker").fill("Dana");
    await page.getByLabel("Rename speaker").press("Enter");
    await expect(lines.nth(0)).toContainText("Dana");
    await expect.poll(async () => (await calls(page)).filter((c) => c.cmd === "audio_send_control").map((c) => c.args)).toEqual([
      { message: { type: "speaker_labels", labels: { "loop:1": "Dana" } } },
    ]);
  });

  test("keeps a long transcript's document small and follows its end", async ({ page }) => {
    await openRecordingPanel(page);
    await startRecording(page);
    await page.evaluate(() => {
      for (let i = 0; i < 800; i++) {
        window.__emitNative("audio_event", { kind: "confirmed", text: `Line number ${i}.`, source: i % 2 ? "speaker" : "microphone", speaker: null, confidence: 0.9, start_ms: i * 2400 });
        window.__emitNative("audio_event", { kind: "recorded", source: i % 2 ? "speaker" : "microphone" });
      }
    });
    await expect(page.getByText("Line number 799.")).toBeVisible({ timeout: 45_000 });
    expect(await page.locator(".transcript-line").count()).toBeLessThan(100);

    // Scrolled up, the reader stays where they are while lines arrive, until they ask for the end.
    const list = page.locator("[data-transcript-list]");
    await list.evaluate((el) => (el.scrollTop = 0));
    await expect(page.getByRole("button", { name: "Scroll to bottom" })).toBeVisible();
    const height = await list.evaluate((el) => el.scrollHeight);
    await audio(page, { kind: "confirmed", text: "A late line.", source: "speaker", speaker: null, confidence: 0.9, start_ms: 2_000_000 });
    await expect.poll(() => list.evaluate((el) => el.scrollHeight)).toBeGreaterThan(height);
    await expect(page.getByText("Line number 0.")).toBeVisible();
    expect(await list.evaluate((el) => el.scrollTop)).toBeLessThan(50);
    await page.getByRole("button", { name: "Scroll to bottom" }).click();
    await expect(page.getByText("A late line.")).toBeVisible();
    await expect(page.getByRole("button", { name: "Scroll to bottom" })).toHaveCount(0);
  });

  test("saves the notes of a recording the service made no meeting of to the meeting its upload made", async ({ page }) => {
    const { user } = await openRecordingPanel(page);
    await startRecording(page);
    await page.getByRole("button", { name: "Add note" }).click();
    await page.getByLabel("Write your note...").fill("  Ship on Friday  ");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await expect(page.locator(".recording-note-text")).toHaveText("Ship on Friday");
    await page.getByLabel("Title").first().fill("Launch review");
    await page.getByRole("button", { name: "Stop" }).click();
    await expect.poll(async () => (await calls(page)).map((c) => c.cmd)).toContain("audio_stop");
    await audio(page, { kind: "recording_saved", path: "/home/ada/.local/share/corvane/logs/meeting-1.wav" });
    const scope = "/v1/ada%20org/projects/main";
    await expect
      .poll(async () => (await cloud.requests(user)).filter((r) => r.method === "PUT" && r.path.startsWith(`${scope}/meetings/`)).map((r) => r.body), {
        timeout: 20_000,
      })
      .toEqual([{ attributesValues: { notes: [{ type: "note", start: expect.any(Number), text: "Ship on Friday" }] } }]);
    const seen = await cloud.requests(user);
    const upload = seen.find((r) => r.path === `${scope}/stt/transcribe`)!;
    const put = seen.find((r) => r.method === "PUT" && r.path.includes("/meetings/"))!;
    expect(upload.body).toMatchObject({ title: "Launch review" });
    expect(seen.indexOf(upload)).toBeLessThan(seen.indexOf(put));
    expect(put.path).toMatch(/\/meetings\/upload-\d+$/);
    // The daemon heard of the recording's start and end.
    const tracked = (await daemon.sent(page)).filter((m) => m.type === "telemetry:track").map((m) => m.event);
    expect(tracked).toEqual(expect.arrayContaining(["Meeting recording started", "Meeting recording ended"]));
  });

  test("stops the capture and shows where the recording was saved", async ({ page }) => {
    const { user } = await openRecordingPanel(page);
    await startRecording(page);
    await audio(page, { kind: "meeting_created", meeting_id: "m-1" });
    await page.getByRole("button", { name: "Stop" }).click();
    await expect(page.getByText("Meeting is being processed")).toBeVisible();
    await expect(page.getByText("Recording saved: /home/ada/.local/share/corvane/logs/meeting-1.wav")).toBeVisible();
    await expect(page).toHaveURL(/\/meetings$/, { timeout: 20_000 });
    await expect(page.getByRole("heading", { name: "Ready to record?" })).toHaveCount(0);
    expect((await calls(page)).map((c) => c.cmd)).toEqual(["audio_get_recording_path", "audio_start", "audio_stop"]);
    // The service made the meeting: nothing is read or uploaded, even once the capture says the
    // file is complete.
    await audio(page, { kind: "recording_saved", path: recordingPath });
    await audio(page, { kind: "stopped", reason: null });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
    expect(await calls(page, "plugin:fs")).toEqual([]);
    expect((await speechToText.record(user)).uploads).toEqual([]);
  });

  test("uploads the finished recording to the cloud once the capture has saved it, and only then", async ({ page }) => {
    const { user, token, readsAt } = await openRecordingPanel(page);
    await page.getByLabel("Title").fill("  Weekly sync  ");
    await startRecording(page);
    await page.getByRole("button", { name: "Stop" }).click();
    await expect(page.getByText(`Recording saved: ${recordingPath}`)).toBeVisible();
    // The service's copy of the event does not say the file is complete; the capture's own does.
    await audio(page, { kind: "recording_saved", path: recordingPath, from_service: true });
    await audio(page, { kind: "stopped", reason: null, from_service: true });
    const savedAt = Date.now();
    await audio(page, { kind: "recording_saved", path: recordingPath });

    await expect.poll(async () => (await speechToText.record(user)).uploads.length, { timeout: 20_000 }).toBe(1);
    const [upload] = (await speechToText.record(user)).uploads;
    expect((await calls(page, "plugin:fs")).map((c) => [c.cmd, (c.args as { path: string }).path])).toEqual([["plugin:fs|read_file_range", recordingPath]]);
    expect(readsAt.length).toBe(1);
    expect(readsAt[0]).toBeGreaterThanOrEqual(savedAt);
    expect(upload).toMatchObject({
      org: "ada org",
      project: "main",
      authorization: `Bearer ${token}`,
      title: "Weekly sync",
      otherFields: [],
      file: { name: "meeting-1.wav", type: "audio/wav", size: recording.length, sha256: createHash("sha256").update(recording).digest("hex") },
      status: 200,
    });
    expect(upload!.queryOrder).toEqual([
      "provider", "model", "channels", "multichannel", "diarize_model", "utterances", "punctuate", "smart_format", "numerals", "paragraphs",
    ]);
    expect(upload!.query).toEqual({
      provider: ["deepgram"], model: ["nova-3"], channels: ["2"], multichannel: ["true"], diarize_model: ["latest"],
      utterances: ["true"], punctuate: ["true"], smart_format: ["true"], numerals: ["true"], paragraphs: ["true"],
    });
  });
});
