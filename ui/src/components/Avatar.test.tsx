// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderKit } from "../test/renderKit";
import { avatarColor, initials } from "../lib/format/text";
import { Avatar } from "./Avatar";

const picture = (avatar: HTMLElement) => avatar.querySelector("img");

describe("Avatar", () => {
  it("falls back to the initials when the picture fails to load, and tries a new picture", () => {
    const { rerender } = renderKit(<Avatar name="Ada Lovelace" src="https://content.example/ada.png" />);
    const avatar = screen.getByRole("img", { name: "Ada Lovelace" });
    expect(picture(avatar)?.getAttribute("src")).toBe("https://content.example/ada.png");
    fireEvent.error(picture(avatar)!);
    expect(picture(avatar)).toBeNull();
    expect(avatar.textContent).toBe("AL");
    rerender(<Avatar name="Ada Lovelace" src="https://content.example/ada-2.png" />);
    expect(picture(screen.getByRole("img", { name: "Ada Lovelace" }))?.getAttribute("src")).toBe("https://content.example/ada-2.png");
  });

  it("shows the initials when there is no picture", () => {
    renderKit(<Avatar name="Grace Brewster Hopper" />);
    expect(screen.getByRole("img", { name: "Grace Brewster Hopper" }).textContent).toBe("GH");
  });

  it("draws the initials on the colour of its key, the same for the same key, and on the accent without one", () => {
    const { rerender } = renderKit(<Avatar name="Acme" colorKey="account:42" />);
    const style = () => screen.getByRole("img", { name: "Acme" }).style;
    const want = avatarColor("account:42");
    // jsdom writes colours back as rgb(); compare through an element styled the same way.
    const probe = document.createElement("span");
    Object.assign(probe.style, want);
    expect(style().background).toBe(probe.style.background);
    expect(style().color).toBe(probe.style.color);
    rerender(<Avatar name="Acme" colorKey="account:43" />);
    const other = document.createElement("span");
    Object.assign(other.style, avatarColor("account:43"));
    expect(style().background).toBe(other.style.background);
    rerender(<Avatar name="Acme" />);
    expect(style().background).toBe("");
  });

  // The meetings list reads the formatting library's initials, the kit's avatar draws them: one rule.
  it.each([
    ["Ada Lovelace", "AL"],
    ["ada", "AD"],
    ["  grace  brewster  hopper ", "GH"],
    ["ada.lovelace@example.com", "AD"],
    ["  Émile   zola ", "ÉZ"],
    ["राज कुमार", "रक"],
    ["𝒜da", "𝒜D"],
    ["  ", "?"],
    ["", "?"],
  ])("initials of %j are %j in both places", (name, expected) => {
    expect(initials(name)).toBe(expected);
    const { container, unmount } = render(<Avatar name={name} />);
    expect(container.querySelector(".kit-avatar-initials")?.textContent).toBe(expected);
    unmount();
  });
});
