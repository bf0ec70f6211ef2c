// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderKit } from "../test/renderKit";
import { Field } from "./Field";
import { TextArea } from "./TextArea";
import { TextInput } from "./TextInput";
import { Select } from "./Select";

// The texts the ids in a control's aria-describedby point at, in order.
const description = (el: Element) =>
  (el.getAttribute("aria-describedby") ?? "")
    .split(" ")
    .filter(Boolean)
    .map((id) => document.getElementById(id)?.textContent);

const controls = {
  TextInput: () => <TextInput />,
  TextArea: () => <TextArea />,
  Select: () => <Select options={[{ value: "en", label: "English" }]} />,
};

describe("Field", () => {
  it.each(Object.entries(controls))("names a %s by its label and describes it by its hint", (_, Control) => {
    renderKit(
      <Field label="Title" hint="Shown to every attendee.">
        <Control />
      </Field>,
    );
    const control = screen.getByLabelText("Title");
    expect(description(control)).toEqual(["Shown to every attendee."]);
    expect(control.getAttribute("aria-invalid")).toBeNull();
  });

  it.each(Object.entries(controls))("announces an error that appears and ties it to the %s", (_, Control) => {
    const { rerender } = renderKit(
      <Field label="Title" hint="Shown to every attendee.">
        <Control />
      </Field>,
    );
    // The live region is there before the message, so that the message's arrival is announced.
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toBe("");
    rerender(
      <Field label="Title" hint="Shown to every attendee." error="Enter a title.">
        <Control />
      </Field>,
    );
    expect(screen.getByRole("alert")).toBe(alert);
    expect(alert.textContent).toBe("Enter a title.");
    const control = screen.getByLabelText("Title");
    expect(description(control)).toEqual(["Enter a title.", "Shown to every attendee."]);
    expect(control.getAttribute("aria-invalid")).toBe("true");
  });

  it("gives each field its own ids", () => {
    renderKit(
      <>
        <Field label="First" error="Bad first"><TextInput /></Field>
        <Field label="Second" error="Bad second"><TextInput /></Field>
      </>,
    );
    expect(description(screen.getByLabelText("First"))).toEqual(["Bad first"]);
    expect(description(screen.getByLabelText("Second"))).toEqual(["Bad second"]);
  });
});
