// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { NotetakerDialog } from "./NotetakerDialog";

const me = { personId: "p1", config: { lastOrg: { name: "acme", id: 1 }, lastProject: { name: "main", id: 7 } } };

describe("a refused note-taker", () => {
  it.each([
    ["an empty answer", { status: 500, body: {} }, "Failed to send notetaker"],
    ["the server's words", { status: 422, body: { errors: [{ message: "That meeting has ended." }] } }, "That meeting has ended."],
  ])("with %s shows %j and no address", async (_name, answer, text) => {
    const view = renderScreen(
      <>
        <Toaster />
        <NotetakerDialog open onOpenChange={() => undefined} />
      </>,
      { cloud: { "GET /v1/me": { body: me }, "POST /v1/acme/projects/main/meetings/join": answer } },
    );
    const dialog = await screen.findByRole("dialog", { name: "Send notetaker" });
    const user = userEvent.setup();
    await user.type(within(dialog).getByLabelText(/Meeting URL/), "https://us02web.zoom.us/j/9");
    const send = within(dialog).getByRole<HTMLButtonElement>("button", { name: "Send notetaker" });
    await waitFor(() => expect(send.disabled).toBe(false));
    await user.click(send);
    await screen.findByText(text);
    expect(view.requests.some((r) => r.path.endsWith("/meetings/join"))).toBe(true);
    expect(document.body.textContent).not.toMatch(/HTTP \d|127\.0\.0\.1|\/v1\//);
  });
});
