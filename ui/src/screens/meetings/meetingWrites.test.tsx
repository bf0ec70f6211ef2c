// @vitest-environment jsdom
// Writes built from what the cloud sent: a meeting without an id is never deleted by a blank one,
// and a title is sent as the one line the field shows.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { BASE, ownerCloud, renderMeetingDetail } from "./detailFixture";
import { uploadTitle } from "./uploadRules";

describe("a meeting the cloud sent without an id", () => {
  it("is not deleted with a blank id: nothing is sent and the failure is shown", async () => {
    const view = renderMeetingDetail(
      ownerCloud({
        [`GET ${BASE}/meetings/m1`]: { body: { meeting: { title: "No id here", status: "completed" } } },
        [`DELETE ${BASE}/meetings`]: { body: {} },
      }),
    );
    await screen.findByRole("heading", { name: "No id here" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Delete meeting" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete meeting?" });
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(view.requests.some((r) => r.path.startsWith("/v1/acme") && r.method !== "GET")).toBe(false));
    expect(view.requests.filter((r) => r.method === "DELETE")).toEqual([]);
    expect(screen.getByRole("alertdialog", { name: "Delete meeting?" })).toBeTruthy();
  });
});

describe("an upload's title", () => {
  it.each([
    ["line\r\nbreak", "line break"],
    ["  tabs\tand\u0000controls  ", "tabs and controls"],
    ["\n\n", null],
    ["Quarterly review", "Quarterly review"],
  ])("%j is sent as %j", (typed, sent) => expect(uploadTitle(typed)).toBe(sent));
});
