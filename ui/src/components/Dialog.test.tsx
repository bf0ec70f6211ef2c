// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderKit } from "../test/renderKit";
import { Button } from "./Button";
import { Dialog, DialogClose } from "./Dialog";
import { TextInput } from "./TextInput";

function Page() {
  return (
    <>
      <button>Before</button>
      <Dialog
        trigger={<Button>Rename</Button>}
        title="Rename meeting"
        description="The new name shows in the list."
        footer={
          <>
            <DialogClose asChild>
              <Button>Cancel</Button>
            </DialogClose>
            <Button variant="primary">Save</Button>
          </>
        }
      >
        <TextInput aria-label="Name" />
      </Dialog>
      <button>After</button>
    </>
  );
}

describe("Dialog", () => {
  it("keeps Tab and Shift+Tab inside while open", async () => {
    const { user } = renderKit(<Page />);
    await user.click(screen.getByRole("button", { name: "Rename" }));
    const dialog = await screen.findByRole("dialog", { name: "Rename meeting" });
    // The first field, not the close button in the corner.
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));
    // Twice round in both directions: every stop is inside the dialog.
    for (const key of ["{Tab}", "{Shift>}{Tab}{/Shift}"]) {
      for (let i = 0; i < 8; i++) {
        await user.keyboard(key);
        expect(dialog.contains(document.activeElement)).toBe(true);
      }
    }
  });

  it.each([
    ["Escape", async (user: ReturnType<typeof renderKit>["user"]) => user.keyboard("{Escape}")],
    ["the close button", async (user: ReturnType<typeof renderKit>["user"]) => user.click(screen.getByRole("button", { name: "Close" }))],
    ["a footer's Cancel", async (user: ReturnType<typeof renderKit>["user"]) => user.click(screen.getByRole("button", { name: "Cancel" }))],
  ])("closes on %s and gives the focus back to its opener", async (_, close) => {
    const { user } = renderKit(<Page />);
    const opener = screen.getByRole("button", { name: "Rename" });
    await user.click(opener);
    await screen.findByRole("dialog");
    await user.type(screen.getByRole("textbox", { name: "Name" }), "Kick-off");
    await close(user);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(document.activeElement).toBe(opener);
  });

  it("is described by its description", async () => {
    const { user } = renderKit(<Page />);
    await user.click(screen.getByRole("button", { name: "Rename" }));
    const dialog = await screen.findByRole("dialog");
    const described = document.getElementById(dialog.getAttribute("aria-describedby") ?? "");
    expect(described?.textContent).toBe("The new name shows in the list.");
  });
});
