// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderKit } from "../test/renderKit";
import { VirtualList } from "./VirtualList";

const ROW = 32;
const VIEW = 480; // 15 rows in view
const rows = Array.from({ length: 10_000 }, (_, i) => ({ id: `m${i}`, title: `Meeting ${i}` }));

// jsdom lays nothing out: the list's box gets the height a window would give it.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? VIEW : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

const shown = () => screen.getAllByRole("listitem").map((li) => Number(li.getAttribute("aria-posinset")) - 1);

const list = (onEndReached?: () => void) => (
  <VirtualList label="Meetings" items={rows} estimateSize={ROW} overscan={5} getKey={(r) => r.id} renderItem={(r) => <span>{r.title}</span>} onEndReached={onEndReached} />
);

describe("VirtualList", () => {
  it("puts only the visible window of 10,000 rows in the page, and moves it with the scroll", () => {
    renderKit(list());
    const box = screen.getByRole("list", { name: "Meetings" });
    let indexes = shown();
    // 15 in view and 5 beyond the lower edge.
    expect(indexes[0]).toBe(0);
    expect(indexes.length).toBeLessThanOrEqual(VIEW / ROW + 5 + 1);
    expect(screen.getByText("Meeting 0")).toBeTruthy();
    expect(screen.queryByText("Meeting 100")).toBeNull();

    act(() => {
      box.scrollTop = 5000 * ROW;
      fireEvent.scroll(box);
    });
    indexes = shown();
    expect(indexes).toContain(5000);
    expect(indexes).toContain(5014);
    expect(Math.min(...indexes)).toBeGreaterThanOrEqual(5000 - 5);
    expect(Math.max(...indexes)).toBeLessThanOrEqual(5014 + 5);
    expect(screen.queryByText("Meeting 0")).toBeNull();
    // Every row says where it stands in the whole list.
    expect(screen.getAllByRole("listitem")[0].getAttribute("aria-setsize")).toBe("10000");
    // The scroll space is that of every row, so the scroll bar tells the list's length.
    expect((box.firstElementChild as HTMLElement).style.height).toBe(`${10_000 * ROW}px`);
  });

  // The space of 10,000 rows ends at 320,000 px; the box shows 480 of them.
  it.each([
    ["far from the end", 9000 * ROW, 0],
    ["101 px from the end, with the last row already drawn beyond the edge", 10_000 * ROW - VIEW - 101, 0],
    ["100 px from the end", 10_000 * ROW - VIEW - 100, 1],
    ["at the end", 10_000 * ROW - VIEW, 1],
  ])("asks for more only within 100 px of the end: %s", (_, top, calls) => {
    const onEndReached = vi.fn();
    renderKit(list(onEndReached));
    const box = screen.getByRole("list");
    act(() => {
      box.scrollTop = top;
      fireEvent.scroll(box);
    });
    expect(onEndReached).toHaveBeenCalledTimes(calls);
  });

  it("asks at once when its rows do not fill the box", () => {
    const onEndReached = vi.fn();
    renderKit(<VirtualList label="Meetings" items={rows.slice(0, 3)} estimateSize={ROW} getKey={(r) => r.id} renderItem={(r) => <span>{r.title}</span>} onEndReached={onEndReached} />);
    expect(onEndReached).toHaveBeenCalledTimes(1);
  });
});
