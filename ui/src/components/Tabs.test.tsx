// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { Tabs } from "./Tabs";

const tabs = [
  { value: "summary", label: "Summary", content: <p>The summary</p> },
  { value: "transcript", label: "Transcript", content: <p>The transcript</p> },
  { value: "notes", label: "Notes", content: <p>The notes</p> },
];

describe("Tabs", () => {
  it.each([
    ["{ArrowRight}", "Transcript", "The transcript"],
    ["{ArrowRight}{ArrowRight}", "Notes", "The notes"],
    ["{ArrowRight}{ArrowRight}{ArrowRight}", "Summary", "The summary"],
    ["{ArrowLeft}", "Notes", "The notes"],
    ["{End}", "Notes", "The notes"],
    ["{End}{Home}", "Summary", "The summary"],
  ])("%s moves focus and selection to %s", async (keys, tab, panel) => {
    const onValueChange = vi.fn();
    const { user } = renderKit(<Tabs label="Meeting sections" tabs={tabs} onValueChange={onValueChange} />);
    screen.getByRole("tab", { name: "Summary" }).focus();
    await user.keyboard(keys);
    const focused = screen.getByRole("tab", { name: tab });
    expect(document.activeElement).toBe(focused);
    expect(focused.getAttribute("aria-selected")).toBe("true");
    expect(screen.getByRole("tabpanel").textContent).toBe(panel);
  });

  it("names its list and skips a disabled tab", async () => {
    const { user } = renderKit(<Tabs label="Meeting sections" tabs={tabs.map((t) => ({ ...t, disabled: t.value === "transcript" }))} />);
    expect(screen.getByRole("tablist", { name: "Meeting sections" })).toBeTruthy();
    screen.getByRole("tab", { name: "Summary" }).focus();
    await user.keyboard("{ArrowRight}");
    expect(document.activeElement).toBe(screen.getByRole("tab", { name: "Notes" }));
  });
});
