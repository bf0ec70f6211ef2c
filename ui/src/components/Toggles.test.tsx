// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { Checkbox } from "./Checkbox";
import { Field } from "./Field";
import { RadioGroup } from "./RadioGroup";
import { Switch } from "./Switch";

describe("Switch and Checkbox", () => {
  it.each([
    ["Switch", "switch", (p: { onCheckedChange(v: boolean): void }) => <Switch {...p} />],
    ["Checkbox", "checkbox", (p: { onCheckedChange(v: boolean): void }) => <Checkbox {...p} />],
  ] as const)("a %s in an inline Field is named by its label and toggles by click, label and Space", async (_, role, Control) => {
    const onCheckedChange = vi.fn();
    const { user } = renderKit(
      <Field label="Record automatically" hint="When a meeting starts." layout="inline">
        <Control onCheckedChange={onCheckedChange} />
      </Field>,
    );
    const control = screen.getByRole(role, { name: "Record automatically" });
    await user.click(control);
    await user.click(screen.getByText("Record automatically"));
    control.focus();
    await user.keyboard(" ");
    expect(onCheckedChange.mock.calls).toEqual([[true], [false], [true]]);
    expect(document.getElementById(control.getAttribute("aria-describedby") ?? "")?.textContent).toBe("When a meeting starts.");
  });

  it("a disabled switch does not toggle", async () => {
    const onCheckedChange = vi.fn();
    const { user } = renderKit(<Switch aria-label="Screen text" disabled onCheckedChange={onCheckedChange} />);
    await user.click(screen.getByRole("switch", { name: "Screen text" }));
    expect(onCheckedChange).not.toHaveBeenCalled();
  });
});

describe("RadioGroup", () => {
  function Priority() {
    const [value, setValue] = useState("medium");
    return (
      <Field label="Priority">
        <RadioGroup
          value={value}
          onValueChange={setValue}
          options={[
            { value: "low", label: "Low" },
            { value: "medium", label: "Medium" },
            { value: "high", label: "High", hint: "Shown first." },
          ]}
        />
      </Field>
    );
  }

  it("is named by its field, and the arrow keys move the choice", async () => {
    const { user } = renderKit(<Priority />);
    expect(screen.getByRole("radiogroup", { name: "Priority" })).toBeTruthy();
    const medium = screen.getByRole("radio", { name: "Medium" });
    expect(medium.getAttribute("aria-checked")).toBe("true");
    medium.focus();
    // Held as a hand holds it: the group moves the focus a moment after the key goes down.
    await user.keyboard("{ArrowDown>}");
    const high = screen.getByRole("radio", { name: "High" });
    await waitFor(() => expect(document.activeElement).toBe(high));
    await user.keyboard("{/ArrowDown}");
    expect(high.getAttribute("aria-checked")).toBe("true");
    await user.click(screen.getByText("Low"));
    expect(screen.getByRole("radio", { name: "Low" }).getAttribute("aria-checked")).toBe("true");
  });
});
