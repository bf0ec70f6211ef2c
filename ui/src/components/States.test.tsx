// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { ErrorState } from "./ErrorState";
import { Spinner } from "./Spinner";

describe("ErrorState", () => {
  it("is announced and retries once per press, not while a retry runs", async () => {
    const onRetry = vi.fn();
    const { user, rerender } = renderKit(<ErrorState description="The meetings did not load." onRetry={onRetry} />);
    expect(screen.getByRole("alert").textContent).toContain("Something went wrong");
    await user.click(screen.getByRole("button", { name: "Retry" }));
    rerender(<ErrorState description="The meetings did not load." onRetry={onRetry} retrying />);
    await user.click(screen.getByRole("button", { name: "Retry" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });

  it("offers no Retry without a way to retry", () => {
    renderKit(<ErrorState title="No access" />);
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("Spinner", () => {
  it("is a status with its label, and silent without one", () => {
    const { rerender } = renderKit(<Spinner label="Loading meetings" />);
    expect(screen.getByRole("status").textContent).toBe("Loading meetings");
    rerender(<Spinner />);
    expect(screen.queryByRole("status")).toBeNull();
  });
});
