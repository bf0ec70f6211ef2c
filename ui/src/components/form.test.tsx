// @vitest-environment jsdom
import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { z } from "../lib/zod";
import { useTranslation } from "react-i18next";
import { loadLanguage } from "../i18n";
import { renderKit } from "../test/renderKit";
import { Button } from "./Button";
import { FormField, textKey, useZodForm } from "./form";
import { TextInput } from "./TextInput";

const schema = z.object({
  email: z.string().trim().min(1, textKey("signIn.emailRequired")).pipe(z.email(textKey("signIn.emailInvalid"))),
  name: z.string().min(2),
});

function EmailForm({ onSend }: { onSend(values: z.output<typeof schema>): void }) {
  const form = useZodForm(schema, { defaultValues: { email: "", name: "Ada" } });
  return (
    <form onSubmit={form.handleSubmit(onSend)} noValidate>
      <FormField control={form.control} name="email" label="Email">
        <TextInput type="email" {...form.register("email")} />
      </FormField>
      <FormField control={form.control} name="name" label="Name">
        <TextInput {...form.register("name")} />
      </FormField>
      <Button type="submit">Send</Button>
    </form>
  );
}

const errorOf = (input: HTMLElement) =>
  (input.getAttribute("aria-describedby") ?? "")
    .split(" ")
    .map((id) => document.getElementById(id)?.textContent)
    .join("");

describe("the zod form helper", () => {
  it.each([
    ["", "Email is required."],
    ["ada@", "Please enter a valid email address."],
  ])("shows the schema's message for %j in the field, announced and tied to its input", async (typed, shown) => {
    const onSend = vi.fn();
    const { user } = renderKit(<EmailForm onSend={onSend} />);
    if (typed) await user.type(screen.getByLabelText("Email"), typed);
    await user.click(screen.getByRole("button", { name: "Send" }));
    const input = screen.getByLabelText("Email");
    await waitFor(() => expect(errorOf(input)).toBe(shown));
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(screen.getAllByRole("alert").map((a) => a.textContent)).toContain(shown);
    expect(onSend).not.toHaveBeenCalled();
  });

  it("hands over the parsed values when the form is valid", async () => {
    const onSend = vi.fn();
    const { user } = renderKit(<EmailForm onSend={onSend} />);
    await user.type(screen.getByLabelText("Email"), "  ada@example.com ");
    await user.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(onSend).toHaveBeenCalledTimes(1));
    expect(onSend.mock.calls[0][0]).toEqual({ email: "ada@example.com", name: "Ada" });
    expect(screen.getAllByRole("alert").every((a) => a.textContent === "")).toBe(true);
  });

  it("shows the message in the page's language, and follows a switch", async () => {
    let i18nOf!: ReturnType<typeof useTranslation>["i18n"];
    function Grab() {
      i18nOf = useTranslation().i18n;
      return null;
    }
    const { user } = renderKit(
      <>
        <Grab />
        <EmailForm onSend={() => {}} />
      </>,
    );
    await act(async () => {
      await loadLanguage(i18nOf, "de");
      await i18nOf.changeLanguage("de");
    });
    await user.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(errorOf(screen.getByLabelText("Email"))).toBe("E-Mail ist erforderlich."));
    await act(async () => {
      await i18nOf.changeLanguage("en-US");
    });
    expect(errorOf(screen.getByLabelText("Email"))).toBe("Email is required.");
  });

  it("shows zod's own words for a message that is no text key", async () => {
    const { user } = renderKit(<EmailForm onSend={() => {}} />);
    await user.clear(screen.getByLabelText("Name"));
    await user.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(errorOf(screen.getByLabelText("Name"))).toMatch(/2/));
  });
});
