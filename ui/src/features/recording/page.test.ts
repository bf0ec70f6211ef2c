import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { pattern, same, ServedFile } from "../../test/servedFile";
import { createMockShellHost, createShell, FileChangedWhileReading, type MockShellHost, type Shell } from "../../shell";
import { apiTokens } from "../../api/token";
import { RecordingNotFinalised, type Finalised } from "./finalise";
import { uploadAfterStop } from "./page";
import type { StoppedRecording } from "./controller";

const PATH = "/home/u/.local/share/com.corvane.desktop/logs/meeting-12-16-17-05.wav";
const MiB = 1024 * 1024;

// Megabytes of base64 through Node's atob take seconds on a busy machine, hence the bounds.
describe("the upload after a stop", { timeout: 60_000 }, () => {
  let host: MockShellHost;
  let main: Shell;
  let sent: { url: string; body: FormData }[];
  const fetchStub = (async (url: string, init: RequestInit) => {
    sent.push({ url, body: init.body as FormData });
    return new Response(JSON.stringify({ meeting_id: "meeting-1" }), { status: 200 });
  }) as unknown as typeof fetch;
  beforeEach(() => {
    host = createMockShellHost();
    main = createShell(host.window("main"));
    sent = [];
    // The upload takes the cloud token from the token holder, where the daemon's "auth:state" puts it.
    apiTokens.setApiToken("tok");
  });
  afterEach(() => apiTokens.setApiToken(null));
  const stopped = (finalised: Promise<Finalised>): StoppedRecording => ({
    path: PATH,
    orgName: "acme",
    projectName: "main",
    provider: "deepgram",
    model: "nova-3",
    title: null,
    finalised,
    notes: [],
  });
  // Every promise the upload could have chained runs before the next task.
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("reads the recording in ranges only once it is finalised and sends exactly its bytes", async () => {
    const wav = new ServedFile(PATH, pattern(4 * MiB + 11)).serve(host);
    let finish!: (f: Finalised) => void;
    const upload = uploadAfterStop(stopped(new Promise<Finalised>((resolve) => (finish = resolve))), {
      shell: main,
      fetch: fetchStub,
    });
    await settle();
    expect(host.calls).toEqual([]);
    finish({ path: PATH });
    await expect(upload).resolves.toEqual({ meeting_id: "meeting-1" });
    expect(host.calls.map((c) => c.args.offset)).toEqual([0, 4 * MiB]);
    const file = sent[0]!.body.get("file") as File;
    expect([file.name, file.type]).toEqual(["meeting-12-16-17-05.wav", "audio/wav"]);
    expect(same(new Uint8Array(await file.arrayBuffer()), wav.bytes)).toBe(true);
  });

  it.each([
    ["the capture never finalised it", RecordingNotFinalised, () => Promise.reject(new RecordingNotFinalised(30_000))],
    ["it changes while it is read", FileChangedWhileReading, () => Promise.resolve({ path: PATH })],
  ])("sends nothing when %s", async (_, failure, finalised) => {
    const wav = new ServedFile(PATH, pattern(4 * MiB + 1)).serve(host);
    wav.beforeRead = (reads) => reads === 1 && wav.replace(pattern(4 * MiB + 2));
    await expect(uploadAfterStop(stopped(finalised()), { shell: main, fetch: fetchStub })).rejects.toBeInstanceOf(
      failure,
    );
    expect(sent).toEqual([]);
  });
});
