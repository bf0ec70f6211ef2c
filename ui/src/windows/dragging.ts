// Overlays have no title bar: a press on their drag area moves the window, unless it lands on
// something the user means to use.

const INTERACTIVE_TAGS = new Set(["BUTTON", "A", "INPUT", "SELECT", "TEXTAREA"]);
const INTERACTIVE_ROLES = new Set(["button", "tab", "menuitem"]);

// True when `target`, or an element between it and `area` (the drag area itself not counted),
// is a control.
export function pressIsOnControl(target: EventTarget | null, area: Element): boolean {
  for (let el = target instanceof Element ? target : null; el && el !== area; el = el.parentElement) {
    if (INTERACTIVE_TAGS.has(el.tagName)) return true;
    const role = el.getAttribute("role");
    if (role && INTERACTIVE_ROLES.has(role)) return true;
  }
  return false;
}
