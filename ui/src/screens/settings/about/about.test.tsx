// @vitest-environment jsdom
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { describe, expect, it, vi } from "vitest";
import { createMockShellHost } from "../../../shell";
import { renderScreen } from "../../../test/renderScreen";
import "../settingsCloud";
import AboutTab from "./AboutTab";

vi.spyOn(toast, "error").mockReturnValue(1);

function hostWith(check: () => unknown, install: () => unknown = () => null) {
  const host = createMockShellHost();
  host.handle("plugin:updater|check", check);
  host.handle("plugin:updater|download_and_install", install);
  return host;
}

describe("the About tab", () => {
  it("shows … until the shell answers, then the version", async () => {
    const host = createMockShellHost();
    let answer: (v: string) => void = () => {};
    host.handle("plugin:app|version", () => new Promise((done) => (answer = done)));
    renderScreen(<AboutTab />, { host });
    expect(screen.getByText("Version …")).toBeTruthy();
    answer("0.2.0-64");
    expect(await screen.findByText("Version 0.2.0-64")).toBeTruthy();
  });

  it("copes with a shell that has no application facility", async () => {
    const host = createMockShellHost();
    host.handle("plugin:app|version", () => {
      throw "facility app not found";
    });
    renderScreen(<AboutTab />, { host });
    expect(await screen.findByText("Version unknown")).toBeTruthy();
  });

  it("checks, offers the update with its version, and installs it", async () => {
    let release: () => void = () => {};
    const host = hostWith(
      () => ({ version: "0.3.0", currentVersion: "0.2.0-64" }),
      () => new Promise<null>((done) => (release = () => done(null))),
    );
    renderScreen(<AboutTab />, { host });
    fireEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    expect(await screen.findByText("Update 0.3.0 is available.")).toBeTruthy();
    expect(screen.getByText("0.3.0")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Install & Restart" }));
    const busy = await screen.findByRole("button", { name: "Installing update..." });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    expect(await screen.findByText("Installing 0.3.0...")).toBeTruthy();
    expect(host.calls.filter((c) => c.cmd === "plugin:updater|download_and_install")).toHaveLength(1);
    release();
  });

  it.each([
    ["nothing newer", () => null, "You are already on the latest version."],
    ["a failing check", () => {
      throw { message: "signature mismatch" };
    }, "signature mismatch"],
  ])("says so for %s", async (_what, check, text) => {
    renderScreen(<AboutTab />, { host: hostWith(check) });
    fireEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Check for Updates" })).toBeTruthy();
  });

  it("offers the installation again after it failed", async () => {
    renderScreen(<AboutTab />, {
      host: hostWith(
        () => ({ version: "0.3.0", currentVersion: "0.2.0-64" }),
        () => {
          throw "disk full";
        },
      ),
    });
    fireEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    fireEvent.click(await screen.findByRole("button", { name: "Install & Restart" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("disk full"));
    const again = await screen.findByRole("button", { name: "Install & Restart" });
    expect((again as HTMLButtonElement).disabled).toBe(false);
  });
});
