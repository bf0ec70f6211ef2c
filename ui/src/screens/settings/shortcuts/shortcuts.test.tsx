// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { defaultBindings, platformOf, readOverride, type Bindings } from "../../../features/desktop/keyBindings";
import { createMockShellHost } from "../../../shell";
import { fakeStoreFile, type FakeStoreFile } from "../../../test/fakeStoreFile";
import { renderScreen } from "../../../test/renderScreen";
import "../settingsCloud";
import ShortcutsTab from "./ShortcutsTab";
import { bindingMessage, editorBindings } from "./editor";

const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15";
const WINDOWS = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";

const withNote = (ua: string, note: Bindings["note"]): Bindings => ({ ...defaultBindings(platformOf(ua)), note });

describe("the message under a shortcut", () => {
  it.each([
    [WINDOWS, { modifiers: [], key: "N" }, "settings.shortcuts.needsModifier"],
    [WINDOWS, { modifiers: ["ctrl"], key: "" }, "settings.shortcuts.needsModifier"],
    // Unfinished wins over everything, conflict over reserved.
    [WINDOWS, { modifiers: ["ctrl"], key: "K" }, "settings.shortcuts.conflict"],
    [WINDOWS, { modifiers: ["meta"], key: "L" }, "settings.shortcuts.reservedWindows"],
    [WINDOWS, { modifiers: ["meta"], key: "Q" }, null],
    [LINUX, { modifiers: ["alt"], key: "Tab" }, "settings.shortcuts.reservedWindows"],
    [LINUX, { modifiers: ["ctrl", "shift"], key: "P" }, null],
    [MAC, { modifiers: ["meta"], key: "Q" }, "settings.shortcuts.reservedMac"],
    [MAC, { modifiers: ["meta", "shift"], key: "3" }, "settings.shortcuts.reservedMac"],
    [MAC, { modifiers: ["meta"], key: "K" }, "settings.shortcuts.conflict"],
    [MAC, { modifiers: ["meta"], key: "L" }, null],
  ] as const)("on %s, %j gives %s", (ua, note, message) =>
    expect(bindingMessage("note", withNote(ua, { modifiers: [...note.modifiers], key: note.key }), platformOf(ua))).toBe(message),
  );

  it("shows a stored unfinished binding as it is, and ignores one it cannot read", () => {
    const unfinished = { unfinished: true };
    expect(readOverride({ modifiers: [], key: "" }, unfinished)).toEqual({ modifiers: [], key: "" });
    expect(readOverride({ modifiers: [], key: "" })).toBeNull();
    expect(readOverride({ modifiers: ["hyper"], key: "A" }, unfinished)).toBeNull();
    expect(readOverride({ modifiers: ["ctrl"], key: "F1" }, unfinished)).toBeNull();
    const bindings = editorBindings({ search: { modifiers: ["shift", "ctrl"], key: "" }, goHome: "nonsense" }, "other");
    expect(bindings.search).toEqual({ modifiers: ["shift", "ctrl"], key: "" });
    expect(bindings.goHome).toEqual(defaultBindings("other").goHome);
  });
});

const stored = (file: FakeStoreFile) => (file.data.get("preferences") as { shortcuts?: Record<string, unknown> }).shortcuts;

describe("the Shortcuts tab", () => {
  it("stores the whole binding at each change and removes it on reset", async () => {
    const host = createMockShellHost();
    const file = fakeStoreFile(host, { preferences: { shortcuts: { goDeals: { modifiers: ["ctrl", "shift"], key: "D" } } } });
    renderScreen(<ShortcutsTab />, { host });
    const row = await screen.findByRole("group", { name: "Open command palette" });
    expect(within(row).getAllByRole("button", { pressed: true }).map((b) => b.textContent)).toEqual(["Ctrl"]);
    expect(within(row).getAllByRole("button").slice(0, 4).map((b) => b.textContent)).toEqual(["Win", "Shift", "Alt", "Ctrl"]);
    const deals = screen.getByRole("group", { name: "Go to Deals" });
    await waitFor(() => expect(within(deals).getAllByRole("button", { pressed: true }).map((b) => b.textContent)).toEqual(["Shift", "Ctrl"]));

    fireEvent.click(within(row).getByRole("button", { name: "Shift" }));
    await waitFor(() => expect(stored(file)?.commandPalette).toEqual({ modifiers: ["shift", "ctrl"], key: "K" }));
    fireEvent.click(within(row).getByRole("combobox", { name: "Key" }));
    fireEvent.click(await screen.findByRole("option", { name: "P" }));
    await waitFor(() => expect(stored(file)?.commandPalette).toEqual({ modifiers: ["shift", "ctrl"], key: "P" }));

    fireEvent.click(within(row).getByRole("button", { name: "Shift" }));
    fireEvent.click(within(row).getByRole("button", { name: "Ctrl" }));
    expect(await within(row).findByText("Add at least one modifier key.")).toBeTruthy();
    await waitFor(() => expect(stored(file)?.commandPalette).toEqual({ modifiers: [], key: "P" }));

    fireEvent.click(within(row).getByRole("button", { name: "Reset to default" }));
    await waitFor(() => expect(stored(file)).toEqual({ goDeals: { modifiers: ["ctrl", "shift"], key: "D" } }));
    await waitFor(() => expect(within(row).queryByText("Add at least one modifier key.")).toBeNull());
  }, 60_000);

  it("warns of a conflict on both rows", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: { shortcuts: { goHome: { modifiers: ["ctrl"], key: "J" } } } });
    renderScreen(<ShortcutsTab />, { host });
    const home = await screen.findByRole("group", { name: "Go to Home" });
    expect(await within(home).findByText("This shortcut conflicts with another.")).toBeTruthy();
    expect(within(screen.getByRole("group", { name: "Toggle Quor chat" })).getByText("This shortcut conflicts with another.")).toBeTruthy();
    expect(screen.getByText("Ctrl+Enter")).toBeTruthy();
  }, 60_000);
});
