// @vitest-environment jsdom
// One meeting with the odd values a cloud sends: a speaker id of 400 digits and a summary nested
// 20,000 deep. Its tabs draw.
import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configureFormatters } from "../../lib/format";
import { renderScreen } from "../../test/renderScreen";
import MeetingDetail from "./MeetingDetail";

const BASE = "/v1/acme/projects/main";
const me = { personId: "p1", config: { lastOrg: { name: "acme", id: 1 }, lastProject: { name: "main", id: 7 } } };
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
    renderScreen(
      <Routes>
        <Route path="/meetings/:id" element={<MeetingDetail />} />
      </Routes>,
      {
        path: "/meetings/m1",
        cloud: {
          "GET /v1/me": { body: me },
          "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "main", roleId: "preset:project:owner" }] } },
          "GET /v1/integrations": { body: { _embedded: { integrations: [] } } },
          [`GET ${BASE}/meetings/m1`]: { raw: answer },
        },
      },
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
