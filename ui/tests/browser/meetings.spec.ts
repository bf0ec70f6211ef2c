import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { answerLive, freshInstall, installBridge } from "./bridge";
import { cloud, control, mintToken, newUser } from "./cloud";

// The meetings and scheduling screens against the built pages and the cloud stand-in, whose
// seeded project has meetings of every kind, booking types and free slots.

const ORG = { name: "acme", title: "Acme", projects: ["main"] };

// A recording as the file facility serves it (base64 ranges with the file's size and stamp): three
// seconds of a quiet tone, 8 kHz mono.
const recording = (() => {
  const rate = 8000;
  const samples = rate * 3;
  const out = Buffer.alloc(44 + samples * 2);
  out.write("RIFF", 0, "latin1");
  out.writeUInt32LE(36 + samples * 2, 4);
  out.write("WAVEfmt ", 8, "latin1");
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36, "latin1");
  out.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) out.writeInt16LE(Math.round(2000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  return out;
})();
const picked = "/media/ada/archive/calls/Northwind kickoff.wav";

async function open(page: Page, options: { theme?: "light" | "dark"; path?: string; world?: Record<string, unknown>; picked?: string } = {}): Promise<{ user: string }> {
  const user = newUser();
  const token = mintToken(user);
  await cloud.seedUser(user, { organizations: [ORG], ...options.world });
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  if (options.theme) await page.addInitScript((theme) => localStorage.setItem("corvane-ui-theme", theme), options.theme);
  const chosen = options.picked ?? picked;
  await answerLive(page, "plugin:dialog|open", () => [chosen]);
  await answerLive(page, "plugin:fs|read_file_range", (args) => {
    const { offset, length } = args as { offset: number; length: number };
    return { data: recording.subarray(offset, offset + length).toString("base64"), size: recording.length, stamp: "1" };
  });
  await installBridge(page, {
    label: "main",
    replies: { ...freshInstall },
    seed: { app, daemon: true },
    live: ["plugin:dialog|open", "plugin:fs|read_file_range"],
  });
  await page.goto("/");
  await expect(page.locator("[data-workspace]")).toHaveText("Acme");
  await page.locator(`.sidebar [data-panel="${options.path ?? "meetings"}"]`).click();
  return { user };
}

const row = (page: Page, title: string | RegExp) => page.locator(".meeting-row").filter({ hasText: title });

async function noSeriousViolations(page: Page) {
  const result = await new AxeBuilder({ page }).analyze();
  const serious = result.violations.filter((v) => v.nodes.length > 0 && (v.impact === "serious" || v.impact === "critical"));
  expect(serious.map((v) => `${v.id}: ${v.nodes.map((n) => `${n.target.join(" ")} (${n.failureSummary ?? ""})`).join(", ")}`)).toEqual([]);
}

// No element reaches past the window's right edge and the page never scrolls sideways.
async function fitsTheWindow(page: Page) {
  const wider = await page.evaluate(() => {
    const width = window.innerWidth;
    const out: string[] = [];
    if (document.documentElement.scrollWidth > width) out.push(`page ${document.documentElement.scrollWidth}`);
    for (const el of document.querySelectorAll<HTMLElement>("body *")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      let clipped = false;
      for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
        const o = getComputedStyle(p).overflowX;
        if (o !== "visible") {
          const pr = p.getBoundingClientRect();
          if (pr.right <= width + 1) clipped = true;
          break;
        }
      }
      if (!clipped && r.right > width + 1) out.push(`${el.tagName.toLowerCase()}.${el.className} ${Math.round(r.right)}`);
    }
    return out.slice(0, 10);
  });
  expect(wider).toEqual([]);
}

test.describe("meetings", () => {
  test("lists the live, upcoming and dated meetings, finds one by its title and opens its sections", async ({ page }) => {
    const beacons: string[] = [];
    page.on("request", (r) => {
      if (r.url().includes("beacon")) beacons.push(r.url());
    });
    await open(page);
    await expect(page.locator('[data-screen="nav.meetings"]')).toBeVisible();
    await expect(page.getByText("Live Now")).toBeVisible();
    await expect(row(page, "Pipeline stand-up")).toBeVisible();
    await expect(row(page, "Quarterly business review — Northwind")).toBeVisible();
    await expect(row(page, "Rollout review with Northwind")).toBeVisible();

    await page.getByLabel("Search meetings").fill("debrief");
    await expect(row(page, "Partner debrief")).toBeVisible();
    await expect(row(page, "Rollout review with Northwind")).toHaveCount(0);
    await expect(row(page, "Quarterly business review — Northwind")).toHaveCount(0);

    await row(page, "Partner debrief").click();
    await expect(page).toHaveURL(/\/meetings\/m-debrief$/);
    await expect(page.getByRole("heading", { name: "Partner debrief" })).toBeVisible();
    await page.getByRole("tab", { name: "Summary" }).click();
    await expect(page.getByText("Joint webinar in March")).toBeVisible();
    // The summary's markup is read as text: its image is never fetched, its handler never runs.
    await page.waitForTimeout(500);
    expect(beacons).toEqual([]);
    expect(await page.evaluate(() => (window as unknown as { __summaryScript?: number }).__summaryScript)).toBeUndefined();

    await page.getByRole("tab", { name: "Transcript" }).click();
    await expect(page.getByRole("tabpanel")).not.toBeEmpty();
    await page.getByRole("button", { name: "Back to meetings" }).click();
    await expect(page).toHaveURL(/\/meetings$/);
  });

  test("a completed meeting's long transcript opens at its first line", async ({ page }) => {
    await open(page, { world: { longMeeting: { utterances: 400, speakers: 4 } } });
    await page.evaluate(() => {
      history.pushState(null, "", "/meetings/m-long");
      dispatchEvent(new PopStateEvent("popstate"));
    });
    await expect(page.getByRole("heading", { name: "Quarterly planning marathon" })).toBeVisible();
    await page.getByRole("tab", { name: "Transcript" }).click();
    const lines = page.locator("[data-transcript-lines]");
    await expect(lines.getByRole("listitem").first()).toContainText("1. pipeline");
    expect(await lines.evaluate((el) => el.scrollTop)).toBe(0);
    await expect(lines.getByRole("listitem").filter({ hasText: "400. " })).toHaveCount(0);
  });

  test("renames a meeting, then deletes it after the confirmation", async ({ page }) => {
    const { user } = await open(page);
    await row(page, "Design notes").click();
    await expect(page.getByRole("heading", { name: "Design notes" })).toBeVisible();

    await page.getByRole("button", { name: "Rename meeting" }).click();
    const rename = page.getByRole("dialog", { name: "Rename meeting" });
    await rename.getByRole("textbox").fill("  Design notes v2  ");
    await rename.getByRole("button", { name: "Save changes" }).click();
    await expect(page.getByRole("heading", { name: "Design notes v2" })).toBeVisible();

    await page.getByRole("button", { name: "Delete meeting" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete meeting?" });
    await expect(confirm).toContainText("“Design notes v2” will be permanently deleted.");
    await confirm.getByRole("button", { name: "Delete" }).click();
    await expect(page).toHaveURL(/\/meetings$/);
    await expect(row(page, "Rollout review with Northwind")).toBeVisible();
    await expect(row(page, /^Design notes/)).toHaveCount(0);

    const seen = await cloud.requests(user);
    expect(seen.find((r) => r.method === "PUT" && r.path.endsWith("/meetings/m-recorded"))?.body).toEqual({ attributesValues: { title: "Design notes v2" } });
    expect(seen.some((r) => r.method === "DELETE" && r.path.endsWith("/projects/main/meetings"))).toBe(true);
  });

  test("a live meeting's transcript shows the lines the transcription socket sends", async ({ page }) => {
    await control("DELETE", "transcription?meetingId=m-live-standup");
    await control("POST", "transcription", { meetingId: "m-live-standup", everyMs: 200 });
    await open(page);
    await row(page, "Pipeline stand-up").click();
    await page.getByRole("tab", { name: "Transcript" }).click();
    await expect(page.getByText("Renewals first: Northwind is due on the thirtieth.")).toBeVisible();
    // The update of a line replaces it, and the speaker's new name shows.
    await expect(page.getByText("We have the signed order form, so that one is safe.")).toBeVisible();
    await expect(page.getByText("Contoso still needs a pricing answer this week.")).toBeVisible();
    await expect(page.getByText("Marcus L.").first()).toBeVisible();
  });

  test("uploads a recording picked from any folder and opens its meeting, which plays the file and shows its transcript", async ({ page }) => {
    const { user } = await open(page);
    await page.getByRole("button", { name: "New Meeting" }).click();
    await page.getByRole("menuitem", { name: "Upload recording" }).click();
    const dialog = page.getByRole("dialog", { name: "Upload recording" });
    await dialog.getByRole("button", { name: "Browse files" }).click();
    await expect(dialog).toContainText("Northwind kickoff.wav");
    await expect(dialog.getByLabel("Title")).toHaveValue("Northwind kickoff");
    await dialog.getByRole("button", { name: "Upload", exact: true }).click();
    await expect(page).toHaveURL(/\/meetings\/upload-\d+$/, { timeout: 20_000 });
    await expect(page.getByRole("heading", { name: "Northwind kickoff" })).toBeVisible();
    // The transcription finished: the file's recording and the lines found in it, with speakers.
    await page.getByRole("tab", { name: "Transcript" }).click();
    await expect(page.getByText("Yes, loud and clear.")).toBeVisible();
    await expect(page.getByRole("button", { name: "Rename Speaker 2" })).toBeVisible();
    await expect(page.locator('[data-player="ready"]')).toBeVisible();
    const served = await page.locator(".meeting-player audio").evaluate(async (a: HTMLAudioElement) => {
      const bytes = new Uint8Array(await (await fetch(a.src)).arrayBuffer());
      return { src: a.src, size: bytes.length };
    });
    expect(served).toEqual({ src: expect.stringMatching(/\/content\/recordings\/upload-\d+\.wav$/), size: recording.length });
    await expect(page.getByTestId("player-duration")).toHaveText("00:03");
    await page.getByRole("button", { name: "Play" }).click();
    await expect.poll(() => page.locator(".meeting-player audio").evaluate((a: HTMLAudioElement) => a.currentTime), { timeout: 20_000 }).toBeGreaterThan(0.2);
    const calls = await page.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:dialog|open"));
    expect(calls.length).toBe(1);
    const uploads = (await cloud.requests(user)).filter((r) => r.path.includes("/stt/"));
    expect(uploads.length).toBeGreaterThan(0);
  });

  test("sends the note-taker to a call link", async ({ page }) => {
    const { user } = await open(page);
    await page.getByRole("button", { name: "New Meeting" }).click();
    await page.getByRole("menuitem", { name: "Join meeting via link" }).click();
    const dialog = page.getByRole("dialog", { name: "Send notetaker" });
    await dialog.getByLabel(/Meeting URL/).fill("https://example.com/call");
    await expect(dialog.getByText("Enter a Zoom, Google Meet, or Microsoft Teams link.")).toBeVisible();
    await dialog.getByLabel(/Meeting URL/).fill("https://meet.google.com/abc-defg-hij");
    await dialog.getByRole("button", { name: "Send notetaker" }).click();
    await expect(page.getByText("Notetaker sent successfully")).toBeVisible();
    const join = (await cloud.requests(user)).find((r) => r.method === "POST" && r.path.endsWith("/join"));
    expect(join?.body).toMatchObject({ meeting_url: "https://meet.google.com/abc-defg-hij" });
  });

  test("books a free slot, which then shows under Upcoming", async ({ page }) => {
    await open(page);
    await page.getByRole("button", { name: "New Meeting" }).click();
    await page.getByRole("menuitem", { name: "Schedule meeting" }).click();
    const dialog = page.getByRole("dialog", { name: "Schedule Meeting" });
    await dialog.getByLabel(/Title/).fill("Pricing follow-up");
    await dialog.getByTestId("schedule-date").click();
    const picker = page.getByRole("dialog", { name: "Pick a date" });
    const free = picker.locator("[data-day]:not([disabled])");
    if ((await free.count()) === 0) await picker.getByRole("button", { name: "Next month" }).click();
    await free.first().click();
    await dialog.getByRole("combobox", { name: /Time/ }).click();
    await page.getByRole("option").first().click();
    await dialog.getByLabel("Participants").fill("dana@northwind.example");
    await dialog.getByRole("button", { name: "Book meeting" }).click();
    await expect(page.getByText("Meeting booked")).toBeVisible();
    await expect(dialog).toBeHidden();
    await expect(row(page, "Pricing follow-up")).toBeVisible();
  });
});

test.describe("scheduling", () => {
  test("creates, edits and deletes a booking type", async ({ page }) => {
    const { user } = await open(page, { path: "scheduling" });
    await expect(page.locator('[data-screen="nav.scheduling"]')).toBeVisible();
    await expect(page.getByText("Discovery Call")).toBeVisible();

    await page.getByRole("button", { name: "New Booker" }).click();
    const create = page.getByRole("dialog", { name: "Create Booking Type" });
    await create.getByLabel(/Name/).fill("Renewal check");
    await create.getByRole("button", { name: "Create" }).click();
    await expect(page.getByRole("button", { name: "Edit Renewal check" })).toBeVisible();

    await page.getByRole("button", { name: "Edit Renewal check" }).click();
    const edit = page.getByRole("dialog", { name: "Edit Booking Type" });
    await expect(edit.getByLabel(/Name/)).toHaveValue("Renewal check");
    await edit.getByLabel(/Name/).fill("Renewal review");
    await edit.getByRole("button", { name: "Save" }).click();
    await expect(page.getByRole("button", { name: "Edit Renewal review" })).toBeVisible();

    await page.getByRole("button", { name: "Delete Renewal review" }).click();
    await expect(page.getByRole("button", { name: "Edit Renewal review" })).toHaveCount(0);
    const seen = (await cloud.requests(user)).filter((r) => r.path.includes("/meeting-types"));
    expect(seen.map((r) => r.method)).toEqual(expect.arrayContaining(["POST", "PUT", "DELETE"]));
  });
});

for (const theme of ["light", "dark"] as const) {
  test(`the meetings, meeting and scheduling screens have no serious accessibility violation and fit 1024×720 (${theme})`, async ({ page }) => {
    await page.setViewportSize({ width: 1024, height: 720 });
    await open(page, { theme });
    await expect(row(page, "Rollout review with Northwind")).toBeVisible();
    await noSeriousViolations(page);
    await fitsTheWindow(page);

    await row(page, "Rollout review with Northwind").click();
    await expect(page.getByRole("heading", { name: "Rollout review with Northwind" })).toBeVisible();
    await noSeriousViolations(page);
    await fitsTheWindow(page);
    await page.getByRole("tab", { name: "Summary" }).click();
    await noSeriousViolations(page);
    await fitsTheWindow(page);

    await page.locator('.sidebar [data-panel="scheduling"]').click();
    await expect(page.getByText("Discovery Call")).toBeVisible();
    await noSeriousViolations(page);
    await fitsTheWindow(page);
  });
}

// A file name of 1,000 characters, in both themes, narrow and wide: the dialog keeps its width and
// the name its one line inside it.
for (const theme of ["light", "dark"] as const) {
  for (const [width, height] of [[1024, 720], [1600, 1000]] as const) {
    test(`a 1,000-character file name stays inside the upload dialog (${theme}, ${width}×${height})`, async ({ page }) => {
      await page.setViewportSize({ width, height });
      // One word: nothing in it offers a line break.
      const long = `/media/ada/${"recording".repeat(111).slice(0, 996)}.wav`;
      await open(page, { theme, picked: long });
      await page.getByRole("button", { name: "New Meeting" }).click();
      await page.getByRole("menuitem", { name: "Upload recording" }).click();
      const dialog = page.getByRole("dialog", { name: "Upload recording" });
      await dialog.getByRole("button", { name: "Browse files" }).click();
      const name = dialog.getByTestId("upload-file");
      await expect(name).toHaveAttribute("title", long.slice("/media/ada/".length));
      const box = (await dialog.boundingBox())!;
      const nameBox = (await name.boundingBox())!;
      expect(box.x).toBeGreaterThanOrEqual(0);
      expect(box.x + box.width).toBeLessThanOrEqual(width);
      expect(nameBox.x + nameBox.width).toBeLessThanOrEqual(box.x + box.width);
      expect(nameBox.height).toBeLessThan(40);
      await fitsTheWindow(page);
      await page.screenshot({ path: `/work/shots/i46/upload-long-name-${theme}-${width}.png` });
    });
  }
}
