// @vitest-environment jsdom
import { act } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { frameStore as appStore } from "../stores/frameStore";
import { renderScreen } from "../test/renderScreen";
import { OFFLINE_GRACE_MS, StatusToasts } from "./StatusToasts";

const show = (path: string) => renderScreen(<StatusToasts />, { path, daemon: false });

const spyOnToasts = () => ({
  warning: vi.spyOn(toast, "warning").mockReturnValue(1),
  error: vi.spyOn(toast, "error").mockReturnValue(1),
});

describe("status toasts", () => {
  let warning: ReturnType<typeof spyOnToasts>["warning"];
  let error: ReturnType<typeof spyOnToasts>["error"];
  beforeEach(() => {
    vi.useFakeTimers();
    appStore.reset();
    ({ warning, error } = spyOnToasts());
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ["/", "degraded", 1],
    ["/meetings", "warning", 1],
    ["/onboarding/workspace", "warning", 0],
  ])("a status message on %s in state %s shows %d warning toasts", (path, state, n) => {
    show(path);
    act(() => appStore.setState({ statusMessage: "Transcription is slow", statusState: state as "warning" }));
    expect(warning).toHaveBeenCalledTimes(n);
  });

  it("keeps quiet when the message asks for no toast and shows sign-in errors by their id", () => {
    show("/");
    act(() => appStore.setState({ statusMessage: "quiet", statusToast: false }));
    expect(warning).not.toHaveBeenCalled();
    act(() => appStore.setState({ authError: "Code expired" }));
    expect(error).toHaveBeenCalledWith("Code expired", { id: "toast-auth-error", duration: 5000 });
  });

  it("warns once per offline period, only after 2.5 s without interruption", () => {
    show("/");
    const offline = { authResolved: true, connected: false, loggedIn: false };
    act(() => appStore.setState(offline));
    act(() => void vi.advanceTimersByTime(OFFLINE_GRACE_MS - 1));
    act(() => appStore.setState({ connected: true }));
    act(() => appStore.setState({ connected: false }));
    act(() => void vi.advanceTimersByTime(OFFLINE_GRACE_MS - 1));
    expect(warning).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(warning).toHaveBeenCalledTimes(1);
    expect(warning.mock.calls[0][1]).toMatchObject({ id: "toast-offline" });
    act(() => void vi.advanceTimersByTime(OFFLINE_GRACE_MS * 4));
    expect(warning).toHaveBeenCalledTimes(1);
    act(() => appStore.setState({ connected: true }));
    act(() => appStore.setState({ connected: false }));
    act(() => void vi.advanceTimersByTime(OFFLINE_GRACE_MS));
    expect(warning).toHaveBeenCalledTimes(2);
  });
});
