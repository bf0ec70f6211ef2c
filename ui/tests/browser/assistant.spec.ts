import { randomUUID } from "node:crypto";
import { fileURLToPath } from "node:url";
import { expect, test, type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { cloud, control, mintToken, newUser } from "./cloud";

const FIXTURE = "/fixtures/tests/browser/fixtures/assistant.html";
const artefacts = fileURLToPath(new URL("../../../build/web-artifacts/", import.meta.url));
const shot = (page: Page, name: string) => page.screenshot({ path: `${artefacts}${name}.png`, fullPage: true });

interface SocketRecord {
  scopes: { orgName: string; projectName: string }[];
  upgrades: number;
  refused: number;
  opened: number;
  received: Record<string, unknown>[];
}
const coachingRecord = (meetingId: string) => control("GET", `coaching?meetingId=${encodeURIComponent(meetingId)}`) as Promise<SocketRecord>;
const chatRecord = (user: string) => control("GET", `chat?user=${encodeURIComponent(user)}`) as Promise<SocketRecord>;

// A user of its own with an organization and project whose names need encoding, and the hud's
// store holding the meeting the streaming service reported.
async function openAssistant(page: Page) {
  const user = newUser();
  const org = `coach org ${randomUUID().slice(0, 6)}`;
  const meetingId = `meeting ${randomUUID()}`;
  await cloud.seedUser(user, {
    organizations: [{ name: org, title: "Coach Org", projects: ["deal desk"] }],
    me: { config: { lastOrg: { name: org, title: "Coach Org" }, lastProject: { name: "deal desk" } } },
  });
  const token = mintToken(user);
  const app = { authResolved: true, loggedIn: true, authToken: token, instantMeetingRecording: true, instantMeetingId: meetingId };
  await installBridge(page, { label: "hud", replies: { ...freshInstall, "plugin:opener|open_url": { value: null } }, seed: { app } });
  return { user, org, meetingId, token, open: () => page.goto(FIXTURE) };
}

const emits = (page: Page) => page.evaluate(() => window.__bridgeEmits);

test.describe("hud coaching and chat against the cloud stand-in", () => {
  test("coaching authenticates first, survives a refused upgrade and a slow open, and shows what the cloud sends", async ({ page }) => {
    const a = await openAssistant(page);
    await control("POST", "coaching", {
      meetingId: a.meetingId,
      refuseUpgrades: 1,
      openDelayMs: 1500,
      messages: [
        { type: "sentiment", value: "positive", score: 0.734, trigger: "Budget confirmed" },
        { type: "coaching_data", coaching_type: "action", coaching_text: "Ask for the decision date" },
      ],
    });
    await a.open();
    const coach = page.locator('[data-fixture-tab="coach"]');
    await expect(coach.locator(".coach-item")).toHaveText(["ACTIONAsk for the decision date"]);
    await expect(coach.getByRole("status")).toHaveText("PositiveBudget confirmed73%");
    await control("POST", "coaching/push", { meetingId: a.meetingId, message: { type: "coaching_data", coaching_type: "strategy", coaching_text: "Anchor on value" } });
    await expect(coach.locator(".coach-item").last()).toHaveText("STRATEGYAnchor on value");
    await expect(coach.locator(".coach-item").last()).toHaveAttribute("data-highlight", "strategy");
    await shot(page, "hud-coach-items");

    const seen = await coachingRecord(a.meetingId);
    expect([seen.upgrades, seen.refused, seen.opened]).toEqual([2, 1, 1]);
    expect(seen.scopes).toEqual([
      { orgName: a.org, projectName: "deal desk" },
      { orgName: a.org, projectName: "deal desk" },
    ]);
    expect(seen.received[0]).toEqual({ type: "auth", token: "(given)" });
    const closes = (await emits(page)).filter((e) => e.event === "hud:coaching-diagnostic" && (e.payload as { label: string }).label === "socket-closed");
    expect(closes.map((e) => (e.payload as { data: Record<string, unknown> }).data)).toEqual([
      expect.objectContaining({ code: 1006, wasOpened: false, upgradeFailureStreak: 1 }),
    ]);

    // A dropped socket comes back by itself; Retry is only for the user's impatience.
    await control("POST", "coaching/push", { meetingId: a.meetingId, close: 1011, reason: "restart" });
    await expect.poll(async () => (await coachingRecord(a.meetingId)).opened, { timeout: 30_000 }).toBe(2);
    await expect(coach.locator(".coach-item")).toHaveCount(3);
  });

  test("a chat question goes out with a new session and the meeting, and its markdown answer stays inert", async ({ page }) => {
    const a = await openAssistant(page);
    const answer =
      "**Budget** is approved. See [the notes](https://example.com/notes) or [this](javascript:window.__pwned=1) " +
      '<img src="x" onerror="window.__pwned=1"> <a href="javascript:window.__pwned=2">raw</a> ![pixel](https://example.com/p.png)';
    await control("POST", "chat", {
      user: a.user,
      messages: [[{ type: "status", think: "working" }, { type: "answer", think: answer, quality_tier: "ship", chains: [{ prompt: "Draft the follow-up" }] }]],
    });
    await a.open();
    const ask = page.locator('[data-fixture-tab="ask"]');
    await expect(ask.getByRole("heading", { name: "Ask anything about this meeting" })).toBeVisible();
    // The chat session opens once the hud has its scope from the profile; a question asked before
    // that has nowhere to go, which a slow machine makes likely.
    await expect.poll(async () => (await chatRecord(a.user)).opened, { timeout: 30_000 }).toBe(1);
    const input = ask.getByRole("textbox", { name: "Ask about this meeting..." });
    await input.fill("What did they say about budget?");
    await input.press("Enter");

    const bubble = ask.locator('.chat-message[data-role="assistant"]').first();
    await expect(bubble.locator("strong")).toHaveText("Budget");
    await expect(bubble.getByText("Ship")).toBeVisible();
    await expect(bubble.locator("img, script, [onerror]")).toHaveCount(0);
    await expect(bubble.locator("a")).toHaveCount(1);
    await expect(bubble.locator("a")).toHaveAttribute("href", "https://example.com/notes");
    await bubble.getByText("this", { exact: true }).click();
    await bubble.getByRole("link", { name: "the notes" }).click();
    await expect.poll(() => page.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args))).toEqual([
      { url: "https://example.com/notes" },
    ]);
    expect(await page.evaluate(() => (window as { __pwned?: unknown }).__pwned)).toBeUndefined();
    expect(page.url()).toContain(FIXTURE);

    await shot(page, "hud-ask-answer");

    // A follow-up asks again, on the same session.
    await ask.getByRole("button", { name: "Draft the follow-up" }).click();
    await expect(ask.locator('.chat-message[data-role="assistant"]').last()).toHaveText(/You asked: Draft the follow-up/);
    const chatSeen = await chatRecord(a.user);
    expect(chatSeen.scopes).toEqual([{ orgName: a.org, projectName: "deal desk" }]);
    const questions = chatSeen.received.filter((m) => typeof m.message === "string");
    expect(questions).toEqual([
      { session_id: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/), message: "What did they say about budget?", active_skill: "meeting", additional_context: { meeting_id: a.meetingId } },
      expect.objectContaining({ message: "Draft the follow-up", session_id: questions[0]!.session_id }),
    ]);

    // The token travels in the chat address only: nothing the page sends to other windows names it.
    expect(JSON.stringify(await emits(page))).not.toContain(a.token);
  });

  test("a chat that keeps refusing its upgrade gives up after two reconnects", async ({ page }) => {
    const a = await openAssistant(page);
    await control("POST", "chat", { user: a.user, refuseUpgrades: 10 });
    await a.open();
    await expect
      .poll(async () => (await emits(page)).filter((e) => e.event === "hud:chat-error").map((e) => (e.payload as { message: string }).message), { timeout: 30_000 })
      .toContain("Chat unavailable");
    const seen = await chatRecord(a.user);
    expect([seen.upgrades, seen.opened]).toEqual([3, 0]);
  });
});
