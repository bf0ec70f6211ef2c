// @vitest-environment jsdom
// An organization whose time zone is no zone ("Mars/Olympus", a number): the account reads it as
// absent, asking the cloud for its activity in the system's zone and drawing its days.
import { fireEvent, screen } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { describe, expect, it } from "vitest";
import { CRM, crmCloud } from "../../test/crmCloud";
import { renderScreen } from "../../test/renderScreen";
import { systemTimeZone } from "../../lib/format";
import AccountDetail from "./AccountDetail";

describe("an account's Activity tab under an organization zone the platform does not know", () => {
  it.each([["Mars/Olympus"], [42]])("%j reads as the system's zone", async (timezoneId) => {
    const cloud = crmCloud({
      [`GET ${CRM}/details/accounts/a1/overview`]: { body: { identifier: "a1", attributes: { "Account name": "Account One" } } },
      [`POST ${CRM}/details/accounts/a1/activity`]: {
        body: { days: [{ date: "2026-03-04", users: [{ id: "u1", name: "Ann", events: [{ eventTitle: "Pricing", timestamp: "2026-03-04T10:00:00Z" }] }] }] },
      },
    });
    const me = cloud["GET /v1/me"] as { body: { config: { lastOrg: Record<string, unknown> } } };
    me.body.config.lastOrg.timezoneId = timezoneId;
    const view = renderScreen(
      <Routes>
        <Route path="/accounts/:id" element={<AccountDetail />} />
      </Routes>,
      { path: "/accounts/a1", cloud, app: { connected: true } },
    );
    fireEvent.mouseDown(await screen.findByRole("tab", { name: "Activity" }));
    expect(await screen.findByText("Pricing", undefined, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Mar 4, 2026" })).toBeTruthy();
    const asked = view.requests.filter((r) => r.path.startsWith(`${CRM}/details/accounts/a1/`)).map((r) => new URLSearchParams(r.search).get("timezone"));
    expect(asked.length).toBeGreaterThan(0);
    expect(new Set(asked)).toEqual(new Set([systemTimeZone()]));
  }, 60_000);
});
