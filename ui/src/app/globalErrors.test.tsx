// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/error";
import { i18n, loadLanguage, type LanguageCode } from "../i18n";
import { forgetLastSignature } from "../lib/reporting";
import { GlobalErrorHandlers } from "./globalErrors";

// What an unhandled rejection shows in the main window.
async function shownFor(reason: unknown, language: LanguageCode = "en-US"): Promise<string> {
  await loadLanguage(i18n, language);
  await i18n.changeLanguage(language);
  forgetLastSignature();
  const shown = vi.spyOn(toast, "error").mockReturnValue(1);
  const view = render(<GlobalErrorHandlers toasts />);
  act(() => void window.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason })));
  view.unmount();
  const text = String(shown.mock.calls[0]?.[0]);
  shown.mockRestore();
  return text;
}

describe("the toast of an error nobody caught", () => {
  afterEach(() => i18n.changeLanguage("en-US"));
  const url = "http://127.0.0.1:8791/v1/acme/projects/main/meetings/list";

  it.each<[string, unknown, LanguageCode, string]>([
    ["a refused connection", new Error("Connection refused by peer"), "en-US", "Connection issue: Connection refused by peer"],
    ["a refused connection, in German", new Error("Connection refused by peer"), "de", "Verbindungsproblem: Connection refused by peer"],
    ["a bridge failure, in Spanish", { kind: "ipc", message: "Failed to read IPC token" }, "es", "Problema con el puente de la aplicación: Failed to read IPC token"],
    ["a denied permission, in French", new Error("access denied"), "fr", "Problème d'autorisation : access denied"],
    ["a cloud failure without a body", new ApiError({ status: 500, url, message: "HTTP 500 Internal Server Error" }), "en-US", "Something went wrong. Please try again."],
    ["a cloud failure with the server's words", new ApiError({ status: 409, url, message: "Conflict", body: { errors: [{ message: "Already booked" }] } }), "en-US", "Already booked"],
  ])("%s", async (_name, reason, language, text) => {
    expect(await shownFor(reason, language)).toBe(text);
  });
});
