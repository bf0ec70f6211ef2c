// @vitest-environment jsdom
// One meeting with the odd values a cloud sends: a speaker id of 400 digits and a summary nested
// 20,000 deep. Its tabs draw.
import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configureFormatters } from "../../lib/format";
import { BASE, ownerCloud, renderMeetingDetail } from "./detailFixture";

const record = {
  id: "m1",
  title: "Odd meeting",
  status: "completed",
  startTime: 1_700_000_000_000,
  participants: ["Ann"],
  transcript: { utterances: [{ name: "Ann", start: 0, end: 4, words: "Hello from a long speaker id", speaker_id: `loop:${"9".repeat(400)}` }] },
  summary: "SUMMARY",
};
// Sub-contents 20,000 deep, written as text: deeper than JSON.stringify goes, as the cloud may send it.
const DEEP = 20_000;
const deepSummary = `{"general":[{"title":"Topics","elements":[${'{"content":"level","subContent":['.repeat(DEEP)}{"content":"bottom"}${"]}".repeat(DEEP)}]}]}`;
const answer = JSON.stringify({ meeting: record }).replace('"SUMMARY"', deepSummary);

beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.hasAttribute("data-transcript-lines") ? 600 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

describe("a meeting with odd values", () => {
  it("draws its summary and its transcript", async () => {
    renderMeetingDetail(
      ownerCloud({
        [`GET ${BASE}/meetings/m1`]: { raw: answer },
      }),
    );
    await screen.findByRole("heading", { name: "Odd meeting" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("tab", { name: "Summary" }));
    expect(await screen.findByText("Topics")).toBeTruthy();
    await user.click(screen.getByRole("tab", { name: "Transcript" }));
    expect(await screen.findByText("Hello from a long speaker id")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Show speakers" }));
    expect(screen.getAllByText("Ann").length).toBeGreaterThan(0);
  });
});
