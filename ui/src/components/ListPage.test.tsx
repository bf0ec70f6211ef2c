// @vitest-environment jsdom
import { screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { ListPage, listStatus, type ListStatus } from "./ListPage";

describe("listStatus", () => {
  it.each([
    [{ loaded: false, failed: false, count: 0 }, "loading"],
    [{ loaded: false, failed: true, count: 0 }, "error"],
    // A failed refresh of a loaded list keeps its rows.
    [{ loaded: true, failed: true, count: 3 }, "ready"],
    [{ loaded: true, failed: false, count: 0 }, "empty"],
    [{ loaded: true, failed: false, count: 1 }, "ready"],
  ] as const)("%o is %s", (input, status) => {
    expect(listStatus(input)).toBe(status);
  });
});

function Page({ status, onAdd = () => {}, onRetry }: { status: ListStatus; onAdd?(): void; onRetry?(): void }) {
  const [text, setText] = useState("");
  return (
    <ListPage
      screen="nav.things"
      title="Things"
      add={{ label: "Add thing", onClick: onAdd }}
      search={{ label: "Search things...", value: text, onChange: setText }}
      controls={<span>view switch</span>}
      status={status}
      error={{ title: "Failed to load things", description: "Try again.", onRetry }}
      empty={{ title: text ? "No matching things" : "No things yet" }}
      after={<p>drawer</p>}
    >
      <ul aria-label="things">
        <li>{`thing matching "${text}"`}</li>
      </ul>
    </ListPage>
  );
}

describe("ListPage", () => {
  it("shows one body for each status, with the header, search and controls always there", () => {
    const { rerender, container } = renderKit(<Page status="loading" />);
    const always = () => {
      expect(screen.getByRole("heading", { level: 1, name: "Things" })).toBeTruthy();
      expect(screen.getByRole("searchbox", { name: "Search things..." })).toBeTruthy();
      expect(screen.getByText("view switch")).toBeTruthy();
      expect(screen.getByText("drawer")).toBeTruthy();
      expect(container.querySelector("[data-screen='nav.things']")).not.toBeNull();
    };
    always();
    expect(screen.getByRole("status", { name: "Loading…" }).querySelectorAll(".kit-skeleton")).toHaveLength(6);
    expect(screen.queryByRole("list", { name: "things" })).toBeNull();

    rerender(<Page status="error" />);
    always();
    expect(screen.getByRole("alert").textContent).toContain("Failed to load things");
    expect(screen.queryByRole("status")).toBeNull();

    rerender(<Page status="empty" />);
    always();
    expect(screen.getByRole("heading", { name: "No things yet" })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();

    rerender(<Page status="ready" />);
    always();
    expect(screen.getByRole("list", { name: "things" })).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "No things yet" })).toBeNull();
  });

  it("hands the typed search on, adds and retries by its buttons", async () => {
    const onAdd = vi.fn();
    const onRetry = vi.fn();
    const { user, rerender } = renderKit(<Page status="ready" onAdd={onAdd} onRetry={onRetry} />);
    await user.type(screen.getByRole("searchbox", { name: "Search things..." }), "acme");
    expect(screen.getByText('thing matching "acme"')).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Add thing" }));
    expect(onAdd).toHaveBeenCalledTimes(1);
    rerender(<Page status="empty" onAdd={onAdd} onRetry={onRetry} />);
    expect(screen.getByRole("heading", { name: "No matching things" })).toBeTruthy();
    rerender(<Page status="error" onAdd={onAdd} onRetry={onRetry} />);
    await user.click(screen.getByRole("button", { name: "Retry" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});
