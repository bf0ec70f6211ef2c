import { afterEach, describe, expect, it, vi } from "vitest";
import { openFeedbackForm, type FeedbackFormOptions, type FeedbackPort } from "./feedback";
import { resetReporter, startReporter, type Breadcrumb } from "./reporter";
import { scrubText, STRIPPED } from "./scrub";

function fakePort(refuse = false) {
  const attachments: { filename: string; data: string }[] = [];
  const events: string[] = [];
  let options: FeedbackFormOptions | undefined;
  const port: FeedbackPort = {
    addAttachment: (a) => void attachments.push(a),
    clearAttachments: () => void attachments.splice(0),
    async createForm(o) {
      if (refuse) throw new Error("no form");
      options = o;
      return { appendToDom: () => void events.push("append"), open: () => void events.push("open") };
    },
  };
  return { port, attachments, events, options: () => options! };
}

const dark = { classList: { contains: (c: string) => c === "dark" } };

async function reporterCrumbs() {
  const crumbs: Breadcrumb[] = [];
  await startReporter({ endpoint: "https://key@o1.ingest.example/1", release: "r", environment: "production" }, async () => ({
    captureException: () => undefined,
    addBreadcrumb: (c) => void crumbs.push(c),
    setUser: () => undefined,
    setTag: () => undefined,
  }));
  return crumbs;
}

describe("the feedback form", () => {
  afterEach(() => {
    resetReporter();
    vi.useRealTimers();
  });

  it("attaches the daemon's log without its secrets, opens in the page's theme, and drops the log when closed", async () => {
    const f = fakePort();
    const log = 'auth ok Bearer abc.def\n{"jwt":"eyJhbGciOi.eyJzdWIiOi.sig","phase":"IDLE"}\n';
    await expect(openFeedbackForm(async () => log, { port: f.port, root: dark })).resolves.toBe(true);
    expect(f.events).toEqual(["append", "open"]);
    expect(f.options().colorScheme).toBe("dark");
    expect(f.attachments).toEqual([{ filename: "daemon.log", data: `auth ok Bearer ${STRIPPED}\n{"jwt":"${STRIPPED}","phase":"IDLE"}\n` }]);
    f.options().onFormClose();
    expect(f.attachments).toEqual([]);
  });

  it.each([
    ["success", (o: FeedbackFormOptions) => o.onSubmitSuccess("ev-1"), "info submitted successfully (eventId=ev-1)"],
    ["failure", (o: FeedbackFormOptions) => o.onSubmitError(new Error("offline")), "error submit failed: offline"],
  ])("a submission's %s drops the log and leaves a breadcrumb", async (_name, submit, crumb) => {
    const crumbs = await reporterCrumbs();
    const f = fakePort();
    await openFeedbackForm(async () => "line", { port: f.port, root: { classList: { contains: (c) => c === "light" } } });
    expect(f.options().colorScheme).toBe("light");
    submit(f.options());
    expect(f.attachments).toEqual([]);
    expect(crumbs.filter((c) => c.category === "feedback").map((c) => `${c.level} ${c.message}`)).toEqual([crumb]);
  });

  it("opens without the log when the daemon does not answer within 2 s, and drops it when no form can be made", async () => {
    vi.useFakeTimers();
    const f = fakePort();
    const opened = openFeedbackForm(() => new Promise<string>(() => undefined), { port: f.port, root: dark });
    await vi.advanceTimersByTimeAsync(1999);
    expect(f.events).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await expect(opened).resolves.toBe(true);
    expect(f.attachments).toEqual([]);

    const refused = fakePort(true);
    await expect(openFeedbackForm(async () => "log", { port: refused.port, root: dark })).resolves.toBe(false);
    expect(refused.attachments).toEqual([]);
    await expect(openFeedbackForm(async () => "log", { port: null, root: dark })).resolves.toBe(false);
  });
});

describe("secrets in free text", () => {
  it.each([
    ["Authorization: Bearer eyJa.b.c", `Authorization: ${STRIPPED}`],
    ["sent Bearer abc123 to daemon", `sent Bearer ${STRIPPED} to daemon`],
    ["token=s3cr3t&user=ada", `token=${STRIPPED}&user=ada`],
    ['{"refreshToken": "r-1", "statusCode": 401}', `{"refreshToken": "${STRIPPED}", "statusCode": 401}`],
    ["otp: 424242 sent", `otp: ${STRIPPED} sent`],
    ["ipc_token = abc; port=8769", `ipc_token = ${STRIPPED}; port=8769`],
    ["nothing secret here: port 8769", "nothing secret here: port 8769"],
  ])("%j reads %j", (text, scrubbed) => {
    expect(scrubText(text)).toBe(scrubbed);
  });
});
