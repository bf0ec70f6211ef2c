import { afterEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type MockShellHost } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import { buildCaptureConfig, readySession, streamUrl } from "./captureConfig";
import { createRecordingController, errorText, type ControllerDeps } from "./controller";
import { RecordingNotFinalised } from "./finalise";
import { ALL_LANGUAGES, BATCH_LANGUAGES, languageForProvider, providerConfigText, STREAMING_LANGUAGES } from "./providers";
import { contentTypeOf, fileNameOf, uploadQuery, uploadRecording, uploadUrl } from "./upload";

describe("providers", () => {
  it("offer their languages in the display order", () => {
    expect(ALL_LANGUAGES).toHaveLength(51);
    expect(STREAMING_LANGUAGES.speechmatics).toHaveLength(44);
    expect(BATCH_LANGUAGES.speechmatics).toHaveLength(45);
    expect(BATCH_LANGUAGES.speechmatics[0]).toBe("multi");
    expect(STREAMING_LANGUAGES.assemblyai).toHaveLength(19);
    expect(STREAMING_LANGUAGES.speechmatics).not.toContain("te");
  });

  it.each([
    ["speechmatics", "multi", "en"],
    ["speechmatics", "bs", "en"],
    ["assemblyai", "ko", "en"],
    ["assemblyai", "de", "de"],
    ["deepgram", "te", "te"],
  ] as const)("choosing %s with %s keeps %s", (provider, language, kept) => {
    expect(languageForProvider(provider, language)).toBe(kept);
  });

  it.each([
    ["deepgram", "multi", '{"url_params":{"interim_results":true,"endpointing":500,"utterance_end_ms":1000,"vad_events":true,"punctuate":true,"smart_format":true,"numerals":true,"paragraphs":true}}'],
    ["assemblyai", "en", '{"url_params":{"mode":"max_accuracy"}}'],
    ["soniox", "en", null],
    [
      "speechmatics",
      "en",
      '{"investigation":{"audio_filter_mode":"disabled"},"transcription_config":{"max_delay":4,"max_delay_mode":"flexible","conversation_config":{"end_of_utterance_silence_trigger":0.7},"output_locale":"en-US","transcript_filtering_config":{"remove_disfluencies":true},"audio_filtering_config":{},"speaker_diarization_config":{"speaker_sensitivity":0.5,"prefer_current_speaker":false}},"audio_events_config":{"types":["laughter"]},"audio_format":{"sample_rate":16000}}',
    ],
  ] as const)("%s in %s is configured with %s", (provider, language, text) => {
    expect(providerConfigText(provider, language)).toBe(text);
  });

  it("tells speechmatics the output locale only for English", () => {
    expect(providerConfigText("speechmatics", "de")).not.toContain("output_locale");
  });
});

describe("the capture configuration", () => {
  it.each([
    [{ authToken: " t ", orgName: "o", projectName: "p", provider: "deepgram" as const }, true],
    [{ authToken: "  ", orgName: "o", projectName: "p", provider: "deepgram" as const }, false],
    [{ authToken: "t", orgName: null, projectName: "p", provider: "deepgram" as const }, false],
    [{ authToken: "t", orgName: "o", projectName: "", provider: "deepgram" as const }, false],
    [{ authToken: "t", orgName: "o", projectName: "p", provider: null }, false],
  ])("session %o is ready: %s", (inputs, ready) => {
    expect(readySession(inputs) !== null).toBe(ready);
  });

  it("encodes each part of the stream address and keeps only the socket origin", () => {
    expect(streamUrl("wss://api.example.test/some/path", "a b/c", "p?q#", "deepgram")).toBe(
      "wss://api.example.test/v1/a%20b%2Fc/projects/p%3Fq%23/stt/stream?provider=deepgram",
    );
  });

  it.each([
    ["deepgram", "nova-3", "latest"],
    ["speechmatics", null, null],
  ] as const)("is written member by member in the documented order for %s", (provider, model, diarizeModel) => {
    const config = buildCaptureConfig({
      session: { authToken: "tok", orgName: "acme", projectName: "main", provider },
      wsOrigin: "ws://127.0.0.1:8791",
      sessionId: "00000000-0000-4000-8000-000000000000",
      recordingPath: "/logs/rec.wav",
      language: "en",
      title: "  ",
      meetingUrl: null,
    });
    expect(Object.keys(config)).toEqual([
      "model", "server_url", "auth_token", "session_id", "mic_device", "record_output_path", "language", "title",
      "speaker_count", "diarize", "diarize_model", "keyterm", "provider_config", "meeting_url",
    ]);
    expect(config).toMatchObject({ model, diarize_model: diarizeModel, title: null, diarize: true, keyterm: [], mic_device: null });
    expect(config.provider_config).toBe(providerConfigText(provider, "en"));
  });
});

describe("the upload request", () => {
  it.each([
    ["rec.WAV", "audio/wav"],
    ["a.b.m4a", "audio/mp4"],
    ["movie.mkv", "video/x-matroska"],
    ["noext", "application/octet-stream"],
    ["weird.wav.exe", "application/octet-stream"],
  ])("%s is sent as %s", (name, type) => {
    expect(contentTypeOf(name)).toBe(type);
  });

  it.each([
    ["/home/a/.local/share/corvane/logs/meeting-1.wav", "meeting-1.wav"],
    ["C:\\Users\\a\\rec.wav?x=1", "rec.wav"],
    ["/logs/", "meeting.wav"],
  ])("the file name of %s is %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });

  it.each([
    [{ provider: "deepgram" as const, model: "nova-3", channels: 2 }, "provider=deepgram&model=nova-3&channels=2&multichannel=true&diarize_model=latest&utterances=true&punctuate=true&smart_format=true&numerals=true&paragraphs=true"],
    [{ provider: "soniox" as const, language: "multi", keyterms: [" Corvane ", " ", "HUD"] }, "provider=soniox&detect_language=true&keyterm=Corvane&keyterm=HUD"],
    [{ provider: "deepgram" as const, language: "multi" }, "provider=deepgram&language=multi&multichannel=true&diarize_model=latest&utterances=true&punctuate=true&smart_format=true&numerals=true&paragraphs=true"],
    [{ provider: "assemblyai" as const, language: "de" }, "provider=assemblyai&language=de"],
  ])("query for %o", (q, text) => {
    expect(uploadQuery(q).toString()).toBe(text);
  });

  it("posts the file with its type, the title and the bearer to the cloud origin, and reads the error's message", async () => {
    const seen: { url: string; init: RequestInit }[] = [];
    const reply = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
    const answers = [reply(200, { id: "m1" }), reply(413, { error: { message: "too large" } }), new Response("", { status: 502 })];
    const fetchFn = (async (url: string, init: RequestInit) => {
      seen.push({ url, init });
      return answers.shift()!;
    }) as unknown as typeof fetch;
    const crumbs: string[] = [];
    const base = {
      origin: "https://api.example.test/",
      token: "tok",
      orgName: "o",
      projectName: "p",
      provider: "soniox" as const,
      fileName: "m.wav",
      bytes: new Blob([new Uint8Array([82, 73, 70, 70])]),
      title: "Weekly",
      fetch: fetchFn,
      breadcrumb: (m: string) => crumbs.push(m),
    };
    await expect(uploadRecording(base)).resolves.toEqual({ id: "m1" });
    const form = seen[0]!.init.body as FormData;
    const file = form.get("file") as File;
    expect([file.name, file.type, file.size, form.get("title")]).toEqual(["m.wav", "audio/wav", 4, "Weekly"]);
    expect(seen[0]!.url).toBe(uploadUrl("https://api.example.test", "o", "p", uploadQuery({ provider: "soniox" })));
    expect((seen[0]!.init.headers as Record<string, string>).Authorization).toBe("Bearer tok");
    await expect(uploadRecording(base)).rejects.toThrow("too large");
    await expect(uploadRecording(base)).rejects.toThrow("HTTP 502");
    expect(crumbs).toEqual(["upload-audio HTTP 413: too large", "upload-audio HTTP 502: HTTP 502"]);
    await expect(uploadRecording({ ...base, token: null })).rejects.toThrow("Not authenticated");
    expect(seen).toHaveLength(3);
  });
});

describe("native rejections", () => {
  it.each([
    ["no microphone", "no microphone"],
    [new Error("boom"), "boom"],
    [{ kind: "audio", message: "busy" }, "busy"],
    [{ code: 3 }, '{"code":3}'],
  ])("%o reads %s", (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});

interface Rig {
  host: MockShellHost;
  deps: ControllerDeps;
  toasts: string[];
  uploads: unknown[];
  reports: string[];
  emit(event: unknown): void;
  flush(): Promise<void>;
}

function rig(over: Partial<ControllerDeps> = {}): Rig {
  const host = createMockShellHost();
  const toasts: string[] = [];
  const uploads: unknown[] = [];
  const reports: string[] = [];
  host.handle("audio_get_recording_path", () => "/logs/rec-1.wav");
  host.handle("audio_start", () => null);
  host.handle("audio_stop", () => null);
  host.handle("audio_send_control", () => null);
  const store = createAppStore((cb) => cb());
  store.setState({ authToken: "tok" });
  const deps: ControllerDeps = {
    shell: createShell(host.window("main")),
    store,
    toast: { success: (m) => toasts.push(`ok ${m}`), error: (m) => toasts.push(`error ${m}`), warning: (m) => toasts.push(`warn ${m}`) },
    t: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    scope: () => ({ orgName: "acme", projectName: "main" }),
    wsOrigin: "ws://127.0.0.1:8791",
    randomUUID: () => "11111111-1111-4111-8111-111111111111",
    report: (_e, stage) => reports.push(stage),
    upload: async (r) => {
      uploads.push({ ...r, finalised: await r.finalised });
    },
    ...over,
  };
  const flush = async () => {
    for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
  };
  return { host, deps, toasts, uploads, reports, emit: (e) => host.emitNative("audio_event", e), flush };
}

const cmds = (host: MockShellHost) => host.calls.map((c) => c.cmd);

describe("a recording session", () => {
  afterEach(() => vi.useRealTimers());

  it("starts with the recording path, then the capture with the panel's configuration", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    r.deps.store.update("recording", { instantMeetingMeetingUrl: "https://meet.example/abc" });
    await c.start();
    expect(cmds(r.host)).toEqual(["audio_get_recording_path", "audio_start"]);
    const config = r.host.calls[1]!.args.config as Record<string, unknown>;
    expect(config).toMatchObject({
      server_url: "ws://127.0.0.1:8791/v1/acme/projects/main/stt/stream?provider=deepgram",
      auth_token: "tok",
      session_id: "11111111-1111-4111-8111-111111111111",
      record_output_path: "/logs/rec-1.wav",
      title: "Untitled Meeting",
      language: "multi",
      meeting_url: "https://meet.example/abc",
    });
    expect(c.getSnapshot()).toMatchObject({ hasSession: true, isRecording: true, starting: false });
    expect(r.deps.store.getSnapshot().instantMeetingRecording).toBe(true);
  });

  it("sends nothing when the session is not ready, and stays before the meeting when the capture refuses", async () => {
    const r = rig({ scope: () => ({ orgName: "acme", projectName: null }) });
    await createRecordingController(r.deps).start();
    expect(r.host.calls).toEqual([]);
    expect(r.toasts).toEqual(["error recording.notReady"]);

    const refused = rig();
    refused.host.handle("audio_start", () => {
      throw { kind: "audio", message: "audio capture is not available in this build" };
    });
    const c = createRecordingController(refused.deps);
    await c.start();
    expect(refused.toasts).toEqual(["error audio capture is not available in this build"]);
    expect(refused.reports).toEqual(["[instant-meeting] audio start failed"]);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, isRecording: false, starting: false });
    refused.emit({ kind: "live", text: "late", source: "speaker" });
    await refused.flush();
    expect(c.getSnapshot().transcript.lines).toEqual([]);
  });

  it("turns events into lines, ignores transcript events while paused but not levels, and the clock resumes where it stopped", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    const r = rig({ now: () => Date.now() });
    const pill: unknown[] = [];
    await createShell(r.host.window("pill")).listen("pill:recording-state", (p) => pill.push(p));
    const c = createRecordingController(r.deps);
    await c.start();
    const startedAt = Date.now();
    r.emit({ kind: "confirmed", text: "Hello there.", source: "speaker", speaker: "loop:1", confidence: 0.9, start_ms: 10 });
    r.emit({ kind: "meeting_created", meeting_id: "m-9" });
    r.emit({ kind: "provider_warning" });
    r.emit({ kind: "provider_error", error_type: "quota" });
    await r.flush();
    expect(c.getSnapshot().transcript.lines.map((l) => l.text)).toEqual(["Hello there."]);
    expect(r.deps.store.getSnapshot().instantMeetingTranscript).toHaveLength(1);
    expect(r.deps.store.getSnapshot().instantMeetingId).toBe("m-9");
    expect(r.toasts).toEqual(['error recording.providerError {"reason":"quota"}']);
    vi.advanceTimersByTime(3000);
    expect(c.getSnapshot().elapsed).toBe(3);
    c.togglePause();
    vi.advanceTimersByTime(5000);
    r.emit({ kind: "confirmed", text: "ignored", source: "microphone", start_ms: 20 });
    r.emit({ kind: "levels", mic_db: -30, loopback_db: -12 });
    await r.flush();
    expect(c.getSnapshot()).toMatchObject({ elapsed: 3, levels: { mic: -30, loop: -12 } });
    expect(c.getSnapshot().transcript.lines).toHaveLength(1);
    c.togglePause();
    vi.advanceTimersByTime(2000);
    expect(c.getSnapshot().elapsed).toBe(5);
    expect(pill).toEqual([
      { recording: true, startedAt },
      { recording: true, startedAt: null, paused: true, elapsedSeconds: 3 },
      { recording: true, startedAt: startedAt + 8000 - 3000, paused: false, elapsedSeconds: 3 },
    ]);
  });

  it("renames a speaker through the capture's control channel, and only well-formed speaker ids", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    await c.rename("loop:1", "  Dana ");
    await c.rename("loop:x", "Eve");
    await c.rename("mic:0", "   ");
    const sent = r.host.calls.filter((x) => x.cmd === "audio_send_control").map((x) => x.args.message);
    expect(sent).toEqual([{ type: "speaker_labels", labels: { "loop:1": "Dana" } }]);
    expect(c.getSnapshot().speakerLabels).toEqual({ "loop:1": "Dana" });
    expect(r.deps.store.getSnapshot().instantMeetingSpeakerLabels).toEqual({ "loop:1": "Dana" });
  });

  it("uploads only once the capture itself has finished the file, never on the service's copy of the event", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    await c.stop();
    expect(cmds(r.host)).toEqual(["audio_get_recording_path", "audio_start", "audio_stop"]);
    expect(r.toasts).toContain('ok recording.saved {"path":"/logs/rec-1.wav"}');
    r.emit({ kind: "recording_saved", path: "/elsewhere.wav", from_service: true });
    await r.flush();
    expect(r.uploads).toEqual([]);
    r.emit({ kind: "recording_saved", path: "/logs/rec-1.wav" });
    await r.flush();
    expect(r.uploads).toEqual([
      { path: "/logs/rec-1.wav", orgName: "acme", projectName: "main", provider: "deepgram", model: "nova-3", title: "Untitled Meeting", finalised: { path: "/logs/rec-1.wav" }, notes: [] },
    ]);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, isRecording: false, elapsed: 0 });
    expect(r.deps.store.getSnapshot()).toMatchObject({ instantMeetingRecording: false, instantMeetingId: null });
  });

  it("uploads at once when the capture had already ended by itself, which audio_stop does not repeat", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    r.emit({ kind: "stopped", from_service: true });
    await r.flush();
    expect(c.getSnapshot().isRecording).toBe(true);
    r.emit({ kind: "recording_saved", path: "/logs/rec-1.wav" });
    r.emit({ kind: "stopped", reason: "connection lost" });
    await r.flush();
    expect(c.getSnapshot()).toMatchObject({ hasSession: true, isRecording: false });
    await c.stop();
    await r.flush();
    expect(r.uploads).toMatchObject([{ path: "/logs/rec-1.wav", finalised: { path: null } }]);
    expect(r.reports).toEqual([]);
  });

  it("uploads nothing after the service made the meeting, and reports a capture that never finishes", async () => {
    const made = rig();
    const c = createRecordingController(made.deps);
    await c.start();
    made.emit({ kind: "meeting_created", meeting_id: "m-1" });
    await made.flush();
    await c.stop();
    made.emit({ kind: "stopped" });
    await made.flush();
    expect(made.uploads).toEqual([]);

    const failed: unknown[] = [];
    const hung = rig({
      finaliseTimeoutMs: 50,
      upload: async (rec) => {
        await rec.finalised.catch((e) => failed.push(e));
      },
    });
    const h = createRecordingController(hung.deps);
    await h.start();
    await h.stop();
    await vi.waitFor(() => expect(failed).toHaveLength(1), { timeout: 5000 });
    expect(failed[0]).toBeInstanceOf(RecordingNotFinalised);
  });
});

describe("stopping a recording", () => {
  const uploadsOf = (r: Rig) => r.uploads.length;

  it("runs one stop for stops that come together: one audio_stop, one upload, one saved toast", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    // The panel's button and the notification's "Stop & record this" at once.
    const both = Promise.all([c.stop(), c.stop()]);
    await r.flush();
    r.emit({ kind: "recording_saved", path: "/logs/rec-1.wav" });
    await both;
    await c.stop();
    await r.flush();
    expect(cmds(r.host).filter((cmd) => cmd === "audio_stop")).toEqual(["audio_stop"]);
    await vi.waitFor(() => expect(uploadsOf(r)).toBe(1));
    expect(r.toasts.filter((t) => t.startsWith("ok recording.saved"))).toHaveLength(1);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, isRecording: false });
  });

  it("lets a stop pressed while the capture starts call the start off, ending stopped without a word", async () => {
    const r = rig();
    let refuse!: (e: unknown) => void;
    r.host.handle("audio_start", () => new Promise((_resolve, reject) => (refuse = reject)));
    // The native side calls a start off when asked to stop.
    r.host.handle("audio_stop", () => (refuse("audio start cancelled"), null));
    const c = createRecordingController(r.deps);
    const started = c.start();
    await vi.waitFor(() => expect(cmds(r.host)).toContain("audio_start"));
    const stopped = c.stop();
    await Promise.all([started, stopped]);
    expect(cmds(r.host)).toEqual(["audio_get_recording_path", "audio_start", "audio_stop"]);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, isRecording: false, starting: false });
    expect(r.deps.store.getSnapshot().instantMeetingRecording).toBe(false);
    expect(r.toasts).toEqual([]);
    expect(r.reports).toEqual([]);
    // A later start works as ever.
    r.host.handle("audio_start", () => null);
    await c.start();
    expect(c.getSnapshot()).toMatchObject({ hasSession: true, isRecording: true });
  });

  it("stops a capture whose start got through before the stop reached it, and never announces it", async () => {
    const r = rig();
    let answer!: (v: unknown) => void;
    r.host.handle("audio_start", () => new Promise((resolve) => (answer = resolve)));
    const c = createRecordingController(r.deps);
    const started = c.start();
    await vi.waitFor(() => expect(cmds(r.host)).toContain("audio_start"));
    const stopped = c.stop();
    await r.flush();
    answer(null);
    await r.flush();
    // The capture winds down and says the file is complete.
    r.emit({ kind: "recording_saved", path: "/logs/rec-1.wav" });
    r.emit({ kind: "stopped" });
    await Promise.all([started, stopped]);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, isRecording: false });
    expect(cmds(r.host).filter((cmd) => cmd === "audio_stop").length).toBeGreaterThanOrEqual(1);
    expect(cmds(r.host).at(-1)).toBe("audio_stop");
    await vi.waitFor(() => expect(uploadsOf(r)).toBe(1));
  });

  it("never starts a capture when the stop came before audio_start was asked for", async () => {
    const r = rig();
    let path!: (v: unknown) => void;
    r.host.handle("audio_get_recording_path", () => new Promise((resolve) => (path = resolve)));
    const c = createRecordingController(r.deps);
    const started = c.start();
    await vi.waitFor(() => expect(cmds(r.host)).toContain("audio_get_recording_path"));
    const stopped = c.stop();
    path("/logs/rec-1.wav");
    await Promise.all([started, stopped]);
    expect(cmds(r.host)).toEqual(["audio_get_recording_path", "audio_stop"]);
    expect(c.getSnapshot()).toMatchObject({ hasSession: false, starting: false });
    expect(r.toasts).toEqual([]);
  });
});
