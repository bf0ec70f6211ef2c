import { expect, type Locator, type Page } from "@playwright/test";

// The drag library's keyboard sensor starts listening for moves one task after the pick-up, and a
// busy browser runs queued input before timers, so a move key sent right after the pick-up can be
// dropped. The key is sent again only while the live region still gives the place before the move:
// a move that was taken changes that text, so no key is ever counted twice.
export async function moveByKey(page: Page, live: Locator, key: string, before: string, after: string) {
  await expect(async () => {
    if ((await live.textContent()) === before) await page.keyboard.press(key);
    await expect(live).toHaveText(after, { timeout: 3_000 });
  }).toPass({ timeout: 30_000 });
}
