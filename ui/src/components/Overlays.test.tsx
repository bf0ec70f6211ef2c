// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { Button } from "./Button";
import { Drawer } from "./Drawer";
import { DropdownMenu } from "./DropdownMenu";
import { IconButton } from "./IconButton";
import { Popover } from "./Popover";
import { Select } from "./Select";
import { TextInput } from "./TextInput";
import { Tooltip } from "./Tooltip";

beforeAll(() => {
  // Radix's floating pieces ask for these; jsdom has neither.
  Element.prototype.scrollIntoView ??= () => {};
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

describe("Drawer", () => {
  it("holds the focus while open and gives it back on Escape", async () => {
    const { user } = renderKit(
      <Drawer trigger={<Button>New task</Button>} title="New task" footer={<Button variant="primary">Create</Button>}>
        <TextInput aria-label="Title" />
      </Drawer>,
    );
    const opener = screen.getByRole("button", { name: "New task" });
    await user.click(opener);
    const sheet = await screen.findByRole("dialog", { name: "New task" });
    for (let i = 0; i < 5; i++) {
      await user.tab();
      expect(sheet.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(document.activeElement).toBe(opener);
  });
});

describe("DropdownMenu", () => {
  it("opens from the keyboard, runs the chosen item once and gives the focus back", async () => {
    const rename = vi.fn();
    const remove = vi.fn();
    const { user } = renderKit(
      <DropdownMenu
        trigger={<IconButton label="More actions" icon={<svg />} />}
        items={[{ label: "Rename", onSelect: rename }, { separator: true }, { label: "Delete", onSelect: remove, danger: true }]}
      />,
    );
    const trigger = screen.getByRole("button", { name: "More actions" });
    trigger.focus();
    await user.keyboard("{Enter}");
    await screen.findByRole("menu");
    await user.keyboard("{ArrowDown}{Enter}");
    expect(remove).toHaveBeenCalledTimes(1);
    expect(rename).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(document.activeElement).toBe(trigger);
  });
});

describe("Popover", () => {
  it("moves the focus in on open and back to its trigger on Escape", async () => {
    const { user } = renderKit(
      <Popover trigger={<Button>Filters</Button>} label="Filters">
        <TextInput aria-label="Owner" />
      </Popover>,
    );
    const trigger = screen.getByRole("button", { name: "Filters" });
    await user.click(trigger);
    const dialog = await screen.findByRole("dialog", { name: "Filters" });
    expect(dialog.contains(document.activeElement)).toBe(true);
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(document.activeElement).toBe(trigger);
  });
});

describe("Tooltip", () => {
  it("shows on keyboard focus and describes its trigger", async () => {
    const { user } = renderKit(
      <Tooltip content="Starts recording now" delayDuration={0}>
        <Button>Start</Button>
      </Tooltip>,
    );
    await user.tab();
    const tip = await screen.findByRole("tooltip");
    expect(tip.textContent).toBe("Starts recording now");
    const trigger = screen.getByRole("button", { name: "Start" });
    expect(document.getElementById(trigger.getAttribute("aria-describedby") ?? "")?.textContent).toBe("Starts recording now");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("tooltip")).toBeNull());
  });
});

describe("Select", () => {
  it("picks an option by the keyboard", async () => {
    const onValueChange = vi.fn();
    const { user } = renderKit(
      <Select
        aria-label="Language"
        placeholder="Choose a language"
        onValueChange={onValueChange}
        options={[
          { value: "en-US", label: "English" },
          { value: "de", label: "Deutsch" },
          { value: "fr", label: "Français", disabled: true },
          { value: "hi", label: "हिन्दी" },
        ]}
      />,
    );
    const trigger = screen.getByRole("combobox", { name: "Language" });
    trigger.focus();
    await user.keyboard("{Enter}");
    await screen.findByRole("listbox");
    // Down from the first goes past the disabled option.
    await user.keyboard("{ArrowDown}{ArrowDown}{Enter}");
    expect(onValueChange).toHaveBeenCalledWith("hi");
    await waitFor(() => expect(trigger.textContent).toContain("हिन्दी"));
  });
});

describe("a deferred Select", () => {
  const roles = [
    { value: "member", label: "Member" },
    { value: "admin", label: "Admin" },
  ];
  const look = (el: HTMLElement) => ({
    role: el.getAttribute("role"),
    className: el.className,
    text: el.textContent,
    expanded: el.getAttribute("aria-expanded"),
    placeholder: el.hasAttribute("data-placeholder"),
    state: el.getAttribute("data-state"),
  });

  it.each([
    ["with a value", "admin"],
    ["without one", undefined],
  ])("is drawn as the full control is, %s, before anything reaches it", (_, value) => {
    renderKit(
      <>
        <Select aria-label="Full" placeholder="Choose a role" value={value} options={roles} />
        <Select aria-label="Deferred" placeholder="Choose a role" value={value} options={roles} deferred />
      </>,
    );
    const full = screen.getByRole("combobox", { name: "Full" });
    const standIn = screen.getByRole("combobox", { name: "Deferred" });
    expect(look(standIn)).toEqual(look(full));
  });

  it.each([
    ["a click on it", "click"],
    ["the keyboard (Tab, then Enter)", "keyboard"],
  ])("opens on %s and hands the pick on", async (_, way) => {
    const onValueChange = vi.fn();
    const { user } = renderKit(<Select aria-label="Role of Mia" value="member" options={roles} onValueChange={onValueChange} deferred />);
    const standIn = screen.getByRole("combobox", { name: "Role of Mia" });
    if (way === "click") {
      await user.click(standIn);
    } else {
      await user.tab();
      // The focus moved over to the full control that took the stand-in's place.
      await waitFor(() => expect(document.activeElement).not.toBe(standIn));
      expect(document.activeElement).toBe(screen.getByRole("combobox", { name: "Role of Mia" }));
      await user.keyboard("{Enter}");
    }
    await user.click(await screen.findByRole("option", { name: "Admin" }));
    expect(onValueChange).toHaveBeenCalledWith("admin");
  });
});
