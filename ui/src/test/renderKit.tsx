// Renders a piece of the UI kit with what it needs from the page: the translations (en-US).
import { render } from "@testing-library/react";
import userEvent, { type UserEvent } from "@testing-library/user-event";
import { I18nextProvider } from "react-i18next";
import type { ReactElement, ReactNode } from "react";
import { createI18n } from "../i18n";

export function renderKit(ui: ReactElement) {
  const i18n = createI18n();
  const user = userEvent.setup();
  // A wrapper, not a parent element, so that `rerender` keeps it.
  const wrapper = ({ children }: { children: ReactNode }) => <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
  return { user: user as UserEvent, ...render(ui, { wrapper }) };
}
