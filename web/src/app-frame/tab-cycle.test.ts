import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { cycleTabWithin, tabStops, wrapTarget } from "./tab-cycle";

// A window in small: controls before, inside and after a frame, an inert frame and a disabled button.
const FIXTURE = `
  <header><button id="first">First</button><span tabindex="-1" id="skipped">x</span></header>
  <main>
    <section inert><button id="gone">Gone</button></section>
    <section><a href="#x" id="link">Link</a><button id="off" disabled>Off</button></section>
    <section><div tabindex="0" id="last">Last</div></section>
  </main>
  <footer><span id="text">Text</span></footer>`;

beforeEach(() => {
  document.body.innerHTML = FIXTURE;
});
afterEach(() => {
  document.body.innerHTML = "";
});

const byId = (id: string) => document.getElementById(id)!;
const ids = (elements: readonly (HTMLElement | null)[]) => elements.map((element) => element?.id ?? null);

describe("tab stops", () => {
  it("lists the reachable controls in document order, leaving out inert, disabled and negative ones", () => {
    expect(ids(tabStops(document.body))).toEqual(["first", "link", "last"]);
  });
});

describe("where Tab wraps", () => {
  it.each([
    ["last", false, "first"],
    ["first", true, "last"],
    ["first", false, null],
    ["link", false, null],
    ["link", true, null],
    ["last", true, null],
    // focus on something that is no stop of its own: judged by its place in the document
    ["text", false, "first"],
    ["skipped", true, null],
    ["gone", true, null],
  ] as const)("from %s (backwards: %s) goes to %s", (from, backwards, to) => {
    expect(ids([wrapTarget(tabStops(document.body), byId(from), backwards)])).toEqual([to]);
  });

  it("leaves the document itself and an empty window to the engine", () => {
    expect(wrapTarget(tabStops(document.body), document.body, false)).toBeNull();
    expect(wrapTarget(tabStops(document.body), null, true)).toBeNull();
    expect(wrapTarget([], byId("last"), false)).toBeNull();
  });
});

describe("the installed wrap", () => {
  const press = (shiftKey: boolean, extra: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent("keydown", { key: "Tab", shiftKey, bubbles: true, cancelable: true, ...extra });
    document.activeElement!.dispatchEvent(event);
    return event;
  };

  it("moves focus round both ends and cancels only those steps, until removed", () => {
    const remove = cycleTabWithin(document);
    byId("last").focus();
    expect(press(false).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(byId("first"));
    expect(press(true).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(byId("last"));
    expect(press(true).defaultPrevented).toBe(false);
    expect(press(false, { ctrlKey: true }).defaultPrevented).toBe(false);
    remove();
    expect(press(false).defaultPrevented).toBe(false);
    expect(document.activeElement).toBe(byId("last"));
  });
});
