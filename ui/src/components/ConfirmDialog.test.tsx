// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { Button } from "./Button";
import { ConfirmDialog } from "./ConfirmDialog";

const open = async (user: ReturnType<typeof renderKit>["user"]) => {
  await user.click(screen.getByRole("button", { name: "Delete meeting" }));
  return screen.findByRole("alertdialog", { name: "Delete this meeting?" });
};

const confirmDialog = (onConfirm: () => void | Promise<unknown>) => (
  <ConfirmDialog trigger={<Button>Delete meeting</Button>} title="Delete this meeting?" description="Its notes go too." confirmLabel="Delete" tone="danger" onConfirm={onConfirm} />
);

describe("ConfirmDialog", () => {
  it("runs the action once for a press, however fast the presses come, and closes when it is done", async () => {
    let finish!: () => void;
    const onConfirm = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const { user } = renderKit(confirmDialog(onConfirm));
    await open(user);
    const confirm = screen.getByRole("button", { name: "Delete" });
    await user.dblClick(confirm);
    await user.click(confirm);
    confirm.focus();
    await user.keyboard("{Enter}");
    expect(onConfirm).toHaveBeenCalledTimes(1);
    // Escape is refused while it runs: the outcome would otherwise go unseen.
    await user.keyboard("{Escape}");
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    finish();
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });

  it("runs it once per press across presses", async () => {
    const onConfirm = vi.fn();
    const { user } = renderKit(confirmDialog(onConfirm));
    await open(user);
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    await open(user);
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(2);
  });

  it("stays open and usable when the action fails", async () => {
    const onConfirm = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(undefined);
    const { user } = renderKit(confirmDialog(onConfirm));
    await open(user);
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Delete" }).getAttribute("aria-busy")).toBeNull());
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(onConfirm).toHaveBeenCalledTimes(2);
  });

  it("Cancel closes without running the action", async () => {
    const onConfirm = vi.fn();
    const { user } = renderKit(confirmDialog(onConfirm));
    await open(user);
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
