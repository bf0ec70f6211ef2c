// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { Button } from "./Button";
import { IconButton } from "./IconButton";

const presses = {
  click: (user: ReturnType<typeof renderKit>["user"], b: HTMLElement) => user.click(b),
  Enter: async (user: ReturnType<typeof renderKit>["user"], b: HTMLElement) => {
    b.focus();
    await user.keyboard("{Enter}");
  },
  Space: async (user: ReturnType<typeof renderKit>["user"], b: HTMLElement) => {
    b.focus();
    await user.keyboard(" ");
  },
};

describe("Button", () => {
  it.each(Object.entries(presses))("runs its action on %s", async (_, press) => {
    const onClick = vi.fn();
    const { user } = renderKit(<Button onClick={onClick}>Save</Button>);
    await press(user, screen.getByRole("button", { name: "Save" }));
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it.each(Object.entries(presses))("ignores %s while busy, keeping its focus", async (_, press) => {
    const onClick = vi.fn();
    const { user } = renderKit(<Button busy onClick={onClick}>Save</Button>);
    const button = screen.getByRole("button", { name: "Save" });
    await press(user, button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveProperty("ariaDisabled", "true");
    expect(document.activeElement).toBe(button);
  });

  it("does not submit its form while busy, by a click or by Enter in a field", async () => {
    const onSubmit = vi.fn((e: { preventDefault(): void }) => e.preventDefault());
    const { user, rerender } = renderKit(
      <form onSubmit={onSubmit}>
        <input aria-label="E-mail" />
        <Button type="submit" busy>Send code</Button>
      </form>,
    );
    await user.click(screen.getByRole("button", { name: "Send code" }));
    await user.type(screen.getByLabelText("E-mail"), "a@b.c{Enter}");
    expect(onSubmit).not.toHaveBeenCalled();

    rerender(
      <form onSubmit={onSubmit}>
        <input aria-label="E-mail" />
        <Button type="submit">Send code</Button>
      </form>,
    );
    await user.type(screen.getByLabelText("E-mail"), "{Enter}");
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("an icon button is named by its label and ignores presses while busy", async () => {
    const onClick = vi.fn();
    const { user, rerender } = renderKit(<IconButton label="Close" icon={<svg />} onClick={onClick} />);
    await user.click(screen.getByRole("button", { name: "Close" }));
    rerender(<IconButton label="Close" icon={<svg />} onClick={onClick} busy />);
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
