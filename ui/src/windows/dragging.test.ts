// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { pressIsOnControl } from "./dragging";

describe("a press in an overlay's drag area", () => {
  const area = document.createElement("header");
  area.setAttribute("role", "button");
  area.innerHTML = `
    <span id="title"><svg id="mark"></svg><b id="name">Transcript</b></span>
    <span role="tablist"><button id="tab"><i id="tab-icon"></i></button></span>
    <a id="link" href="#">x</a><input id="field"><select id="choice"></select><textarea id="text"></textarea>
    <div role="tab" id="role-tab"><span id="in-role-tab"></span></div><div role="menuitem" id="item"></div>`;
  document.body.append(area);

  it.each([
    ["title", false],
    ["mark", false],
    ["name", false],
    ["tab", true],
    ["tab-icon", true],
    ["link", true],
    ["field", true],
    ["choice", true],
    ["text", true],
    ["role-tab", true],
    ["in-role-tab", true],
    ["item", true],
  ])("on #%s is on a control: %s", (id, want) => {
    expect(pressIsOnControl(document.getElementById(id), area)).toBe(want);
  });

  it("on the area itself starts a drag even when the area has a control's role", () => {
    expect(pressIsOnControl(area, area)).toBe(false);
  });
});
