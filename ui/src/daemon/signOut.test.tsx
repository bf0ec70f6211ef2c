// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { createMockShellHost } from "../shell";
import { apiTokens } from "../api/token";
import { useSignOut } from "./signOut";

function SignOutButton() {
  const signOut = useSignOut("Could not sign out");
  return <button onClick={() => void signOut()}>Out</button>;
}

describe("useSignOut", () => {
  it("asks the daemon to sign out and leaves the rest to it when the message goes out", async () => {
    const host = createMockShellHost();
    host.handle("request_daemon_logout", () => null);
    const view = renderScreen(<SignOutButton />, { cloud: {}, host, app: { connected: true, loggedIn: true } });
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Out" })));
    expect(view.daemon!.sent).toContainEqual({ type: "auth:logout" });
    expect(host.calls.some((c) => c.cmd === "request_daemon_logout")).toBe(false);
  });

  it("signs out locally when the daemon cannot be told: no page left signed in without its token", async () => {
    const host = createMockShellHost();
    host.handle("request_daemon_logout", () => null);
    const view = renderScreen(<SignOutButton />, { cloud: {}, host, daemon: false, app: { loggedIn: true } });
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Out" })));
    await waitFor(() => expect(host.calls.some((c) => c.cmd === "request_daemon_logout")).toBe(true));
    expect(apiTokens.getApiToken()).toBeNull();
    expect(view.store.getSnapshot().loggedIn).toBe(false);
  });
});
