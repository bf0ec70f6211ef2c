// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SignInScreen } from "../screens/signin/SignInScreen";
import { renderScreen } from "../test/renderScreen";
import { StatusToasts } from "./StatusToasts";

describe("sign-in errors in the main window", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  const press = (button: HTMLElement) =>
    act(async () => {
      fireEvent.click(button);
      await vi.advanceTimersByTimeAsync(0);
    });

  it("shows every one and lets the second factor be sent again after each, the same error twice too", async () => {
    const shown = vi.spyOn(toast, "error").mockReturnValue(1);
    const view = renderScreen(
      <>
        <StatusToasts />
        <SignInScreen mode="login" />
      </>,
      { app: { connected: true } },
    );
    const daemon = view.daemon!;
    const deliver = (message: { type: string; [k: string]: unknown }) => act(() => daemon.receive(message));
    type("Email address", "ada@example.com");
    await press(screen.getByRole("button", { name: "Continue" }));
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    deliver({ type: "auth:mfa-required" });
    const verify = screen.getByRole("button", { name: "Verify" });
    type("Verification code", "111111");
    for (let round = 1; round <= 2; round++) {
      await press(verify);
      expect(verify).toHaveProperty("disabled", true);
      deliver({ type: "auth:error", error: "Invalid code" });
      expect(verify).toHaveProperty("disabled", false);
      expect(shown.mock.calls.filter((c) => c[0] === "Invalid code")).toHaveLength(round);
    }
    await press(verify);
    expect(daemon.sent.filter((m) => m.type === "auth:mfa-verify")).toHaveLength(3);
    // One toast id: a repeated error takes the place of the one on screen.
    expect(shown.mock.calls.every((c) => (c[1] as { id?: string }).id === "toast-auth-error")).toBe(true);
    shown.mockRestore();
  });
});
