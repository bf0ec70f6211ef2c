// @vitest-environment jsdom
// A live meeting's Transcript tab with the transcription socket played by the test.
import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configureFormatters } from "../../lib/format";
import { FakeSocket, stubPageWebSockets } from "../../test/fakeSocket";
import { BASE, ownerCloud, renderMeetingDetail } from "./detailFixture";

const cloud = ownerCloud({
  // Just started: live, and nothing stored yet.
  [`GET ${BASE}/meetings/m1`]: { body: { meeting: { id: "m1", title: "Standup", status: "live", startTime: Date.now() } } },
});

let sockets: FakeSocket[];
beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
  sockets = stubPageWebSockets();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("a live meeting's transcript without stored lines", () => {
  it("says the transcription socket is unavailable once its upgrades are refused", async () => {
    renderMeetingDetail(cloud);
    await screen.findByRole("heading", { name: "Standup" });
    await userEvent.setup().click(screen.getByRole("tab", { name: "Transcript" }));
    await screen.findByText("Transcript not available yet.");
    // Each connection refused before it opens, until the tab stops asking.
    const transcription = () => sockets.filter((s) => s.url.includes("/meetings/m1/transcription"));
    for (let n = 1; n <= 3; n++) {
      await vi.waitFor(() => expect(transcription().length).toBe(n), { timeout: 8000 });
      act(() => transcription()[n - 1]!.refuse());
    }
    await screen.findByText("Transcription WebSocket unavailable");
    expect(screen.getByText("Transcript not available yet.")).toBeTruthy();
  });
});
