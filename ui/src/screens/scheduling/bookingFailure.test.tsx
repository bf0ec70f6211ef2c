// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { beforeEach, describe, expect, it } from "vitest";
import { configureFormatters } from "../../lib/format";
import { renderScreen } from "../../test/renderScreen";
import { ScheduleDialog } from "./ScheduleDialog";
import { isoDay } from "./scheduleDialog";

const BASE = "/v1/acme/projects/main";
const me = { personId: "p1", config: { lastOrg: { name: "acme", id: 1, timezoneId: "UTC" }, lastProject: { name: "main", id: 7 } } };

beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
});

describe("a refused booking", () => {
  it.each([
    ["an empty answer", { status: 500, body: {} }, "Could not book meeting"],
    ["the server's words", { status: 409, body: { errors: [{ message: "That slot was just taken." }] } }, "That slot was just taken."],
  ])("with %s shows %j and no address", async (_name, answer, text) => {
    const today = new Date();
    const day = isoDay(new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1));
    const view = renderScreen(
      <>
        <Toaster />
        <ScheduleDialog open onOpenChange={() => undefined} timezone="UTC" />
      </>,
      {
        cloud: {
          "GET /v1/me": { body: me },
          [`POST ${BASE}/availability`]: { body: { slots: { [day]: [{ time: "10:30", period: "AM", available: true }] } } },
          [`POST ${BASE}/booking`]: answer,
        },
      },
    );
    const dialog = await screen.findByRole("dialog", { name: "Schedule Meeting" });
    const user = userEvent.setup();
    await user.type(within(dialog).getByLabelText(/Title/), "Pipeline review");
    await user.click(within(dialog).getByTestId("schedule-date"));
    const picker = await screen.findByRole("dialog", { name: "Pick a date" });
    if (!picker.querySelector(`[data-day="${day}"]`)) await user.click(within(picker).getByRole("button", { name: "Next month" }));
    await user.click(picker.querySelector(`[data-day="${day}"]`) as HTMLButtonElement);
    await user.click(within(dialog).getByRole("combobox", { name: /Time/ }));
    await user.click(await screen.findByRole("option", { name: "10:30 AM" }));
    await user.type(within(dialog).getByLabelText("Participants"), "a@x.io");
    await user.click(within(dialog).getByRole("button", { name: "Book meeting" }));
    await screen.findByText(text);
    await waitFor(() => expect(view.requests.some((r) => r.path.endsWith("/booking"))).toBe(true));
    expect(document.body.textContent).not.toMatch(/HTTP \d|127\.0\.0\.1|\/v1\//);
  });
});
