// @vitest-environment jsdom
// When the integrations cannot be read, the scheduling screen says so with Retry: not knowing is
// no missing calendar, and "Connect your calendar" would send the user to connect one they have.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderScreen, type CloudRoutes } from "../../test/renderScreen";
import DesktopSchedulingScreen from "./DesktopSchedulingScreen";

const me = { personId: "p1", config: { lastOrg: { name: "acme", id: 1 }, lastProject: { name: "main", id: 7 } } };
const calendar = { _embedded: { integrations: [{ type: "google", status: "active", labels: ["CALENDAR"], projectId: 7 }] } };

describe("the scheduling screen when the integrations fail", () => {
  it("shows the failure with Retry, and after a good answer the booking types", async () => {
    let fail = true;
    const cloud: CloudRoutes = {
      "GET /v1/me": { body: me },
      "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "main", roleId: "preset:project:owner" }] } },
      "GET /v1/integrations": () => (fail ? { status: 500, body: { errors: [{ message: "down" }] } } : { body: calendar }),
      "GET /v1/acme/projects/main/meeting-types": { body: { _embedded: { meetingTypes: [{ id: "1", title: "Intro", slug: "ada", typeName: "intro", duration: "30 m" }] } } },
    };
    renderScreen(<DesktopSchedulingScreen />, { path: "/scheduling", cloud });
    const retry = await screen.findByRole("button", { name: "Retry" }, { timeout: 10_000 });
    expect(screen.queryByText("Connect your calendar to enable booking links.")).toBeNull();
    fail = false;
    fireEvent.click(retry);
    await screen.findByRole("button", { name: "New Booker" }, { timeout: 10_000 });
    await waitFor(() => expect(screen.queryByText("Connect your calendar to enable booking links.")).toBeNull());
  }, 30_000);
});
