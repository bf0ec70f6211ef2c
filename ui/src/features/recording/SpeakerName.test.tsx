// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SpeakerName } from "./SpeakerName";

describe("renaming a speaker", () => {
  it.each<[string, (field: HTMLElement) => void, string[]]>([
    ["Enter commits", (f) => fireEvent.keyDown(f, { key: "Enter" }), ["Dana"]],
    ["leaving the field commits", (f) => fireEvent.blur(f), ["Dana"]],
    ["Escape leaves without committing", (f) => fireEvent.keyDown(f, { key: "Escape" }), []],
  ])("%s", (_name, finish, renamed) => {
    const onRename = vi.fn();
    const onEditStart = vi.fn();
    render(<SpeakerName label="SPEAKER B" fieldLabel="Rename speaker" className="label" onRename={onRename} onEditStart={onEditStart} />);
    fireEvent.click(screen.getByRole("button", { name: "SPEAKER B" }));
    expect(onEditStart).toHaveBeenCalledTimes(1);
    const field = screen.getByRole("textbox", { name: "Rename speaker" });
    expect(field).toHaveProperty("value", "SPEAKER B");
    fireEvent.change(field, { target: { value: "Dana" } });
    finish(field);
    // Whatever ends the edit, the field goes and the label is back; a later blur adds nothing.
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.getByRole("button", { name: "SPEAKER B" })).toBeTruthy();
    expect(onRename.mock.calls.map(([n]) => n)).toEqual(renamed);
  });
});
