import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { advance, installFakeResizeObserver, resizeElement } from "../test-support/fakeResizeObserver";
import { MainView } from "./MainView";

beforeEach(() => {
  vi.useFakeTimers();
  installFakeResizeObserver();
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
  history.replaceState(null, "", "/");
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function mount(hash = "") {
  history.replaceState(null, "", `/${hash}`);
  const view = render(<MainView />);
  const desk = view.container.querySelector<HTMLElement>(".ql-desk")!;
  resizeElement(desk, 1072, 608);
  advance(100);
  const frames = () => [...desk.querySelectorAll<HTMLElement>("section")];
  const frame = (index: number) => frames()[index]!;
  const rect = (index: number) => {
    const { left, top, width, height } = frame(index).style;
    return [left, top, width, height].map((value) => Number.parseFloat(value));
  };
  const highlighted = () => [...desk.querySelectorAll(".ql-ti.ql-on")].map((item) => item.textContent);
  const button = (text: string) => {
    const target = [...view.container.querySelectorAll("button")].find((button) => button.textContent === text);
    if (!target) throw new Error(`no button ${text}`);
    return target;
  };
  const click = (text: string) => fireEvent.click(button(text));
  return { ...view, desk, frames, frame, rect, highlighted, button, click };
}

const HOME = [
  [0, 0, 386, 608],
  [398, 0, 674, 608],
];
const PAGE = [
  [0, 0, 236, 132],
  [0, 144, 236, 464],
  [248, 0, 824, 608],
];

describe("MainView at start", () => {
  it("says its first screen is settled once the desk has its frames, and not before", () => {
    document.documentElement.removeAttribute("data-first-screen");
    const view = render(<MainView />);
    const desk = view.container.querySelector<HTMLElement>(".ql-desk")!;
    advance(1000);
    expect(document.documentElement.hasAttribute("data-first-screen")).toBe(false);
    resizeElement(desk, 1072, 608);
    expect(document.documentElement.getAttribute("data-first-screen")).toBe("settled");
    expect(desk.querySelectorAll("section").length).toBeGreaterThan(0);
  });

  it("opens home with the tree, no highlight and a hidden main frame at the corner", () => {
    const { frame, rect, highlighted } = mount();
    expect([rect(0), rect(1)]).toEqual(HOME);
    expect(rect(2)).toEqual([0, 0, 0, 0]);
    expect(frame(2).className).toBe("ql-win framed ql-hidden");
    expect(frame(2).querySelector(".ql-body")!.childNodes).toHaveLength(0);
    expect(highlighted()).toEqual([]);
  });

  it("draws the home pane", () => {
    const { frame } = mount();
    expect(frame(0).querySelector(".ql-body")!.innerHTML).toBe(
      '<div class="ql-pad ql-home">' +
        '<span class="ql-crumb">\u2302 Mirzu \u00B7 home</span>' +
        '<h1 class="ql-name ql-name-big">Mirzu</h1>' +
        '<span class="ql-meta">0.1.0 \u00B7 base 1.0</span>' +
        '<div class="ql-bottom"><button class="ql-switch">Theme<span class="ql-knob"></span></button></div>' +
        "</div>",
    );
  });

  it("draws the tree with its group heading and five entries", () => {
    const { frame } = mount();
    const tree = frame(1).querySelector(".ql-body > nav.ql-tree")!;
    expect([...tree.children].map((child) => `${child.tagName} ${child.className} ${child.textContent}`)).toEqual([
      "SPAN ql-th Mirzu",
      "BUTTON ql-ti Cloud",
      "BUTTON ql-ti Timers",
      "BUTTON ql-ti Inbox",
      "BUTTON ql-ti Problems",
      "BUTTON ql-ti Settings",
    ]);
  });

  it("shows the fixed status entries and no window buttons outside the shell", () => {
    const { container } = mount();
    expect(container.querySelector(".ql-status")!.textContent).toBe("Mirzu 0.1.0Base 1.0Theme Frames");
    expect(container.querySelector(".ql-wc")).toBeNull();
    expect(container.querySelector(".ql-app")!.getAttribute("style")).toBe("--role: var(--role-1);");
  });

  it("opens the section named exactly by the fragment, without a transition", () => {
    const { frames, rect, highlighted, frame } = mount("#inbox");
    expect(frames().map((_, index) => rect(index))).toEqual(PAGE);
    expect(highlighted()).toEqual(["Inbox"]);
    expect(frames().map((element) => element.className)).toEqual(["ql-win framed", "ql-win framed", "ql-win framed"]);
    expect(frame(2).querySelector(".page h1")!.textContent).toBe("Inbox");
  });

  it.each(["#Inbox", "#inbox%20", "#nothing", "#", ""])("opens home for %j", (hash) => {
    const { rect, highlighted, frame } = mount(hash);
    expect([rect(0), rect(1)]).toEqual(HOME);
    expect(frame(2).classList.contains("ql-hidden")).toBe(true);
    expect(highlighted()).toEqual([]);
  });
});

describe("MainView navigation", () => {
  it("goes from home to a section: swaps id and main, highlights at once", () => {
    const { click, frame, frames, rect, highlighted } = mount();
    const before = frames();
    click("Timers");
    expect(frames()).toEqual(before);
    expect(frames().map((_, index) => rect(index))).toEqual(PAGE);
    expect(highlighted()).toEqual(["Timers"]);
    expect(frame(0).className).toBe("ql-win framed ql-swap");
    expect(frame(1).className).toBe("ql-win framed");
    expect(frame(2).className).toBe("ql-win framed ql-swap");
    expect(frame(0).querySelector(".ql-home")).not.toBeNull();

    advance(390);
    expect(frames().map((element) => element.className)).toEqual(["ql-win framed", "ql-win framed", "ql-win framed"]);
    expect(frame(0).querySelector(".ql-body")!.innerHTML).toBe(
      '<div class="ql-pad"><button class="ql-crumb">\u2190 Home</button>' +
        '<h1 class="ql-name">Mirzu</h1>' +
        '<button class="ql-switch">Theme<span class="ql-knob"></span></button></div>',
    );
    expect(frame(2).querySelector(".ql-body")!.innerHTML).toBe(
      '<div class="ql-path"><span>Mirzu/timers</span><button aria-label="Home">\u2302</button></div>' +
        '<div class="page"><h1>Timers</h1><div class="meta ql-meta">0.1.0 \u00B7 base 1.0 \u00B7 empty</div></div>',
    );
  });

  it("moves between sections with a recalibration of the page only", () => {
    const { click, frame, frames, rect, highlighted } = mount("#cloud");
    click("Problems");
    expect(frames().map((_, index) => rect(index))).toEqual(PAGE);
    expect(highlighted()).toEqual(["Problems"]);
    expect(frames().map((element) => element.className)).toEqual([
      "ql-win framed",
      "ql-win framed",
      "ql-win framed ql-recal",
    ]);
    expect(frame(2).querySelector(".page h1")!.textContent).toBe("Problems");
    expect(frame(2).querySelector(".ql-path span")!.textContent).toBe("Mirzu/problems");
    advance(160);
    expect(frame(2).className).toBe("ql-win framed");
  });

  it("marks the selected entry, and only that one, as the current page", () => {
    const { click, desk } = mount();
    const current = () =>
      [...desk.querySelectorAll("[aria-current]")].map((e) => `${e.textContent}=${e.getAttribute("aria-current")}`);
    expect(current()).toEqual([]);
    click("Inbox");
    expect(current()).toEqual(["Inbox=page"]);
    click("Cloud");
    expect(current()).toEqual(["Cloud=page"]);
  });

  it("leaves focus where it is when opening a section, and in the tree when going home from it", () => {
    const { button, click } = mount();
    button("Timers").focus();
    click("Timers");
    expect(document.activeElement).toBe(button("Timers"));
    advance(390);
    click("Inbox");
    button("\u2302").focus();
    click("\u2302");
    expect(document.activeElement).toBe(button("Inbox"));
  });

  it("changes nothing when the highlighted entry is clicked again", () => {
    const { click, frames } = mount("#inbox");
    const before = frames().map((element) => element.outerHTML);
    click("Inbox");
    expect(frames().map((element) => element.outerHTML)).toEqual(before);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ["the identity box's crumb", "\u2190 Home"],
    ["the path bar's button", "\u2302"],
  ])("goes home through %s, with focus on the entry of the section left", (_, text) => {
    const { button, click, frame, rect, highlighted } = mount("#settings");
    button(text).focus();
    click(text);
    expect(document.activeElement).toBe(button("Settings"));
    expect([rect(0), rect(1)]).toEqual(HOME);
    expect(rect(2)).toEqual(PAGE[2]);
    expect(frame(2).className).toBe("ql-win framed ql-swap ql-hidden");
    expect(frame(0).className).toBe("ql-win framed ql-swap");
    expect(highlighted()).toEqual([]);
    advance(390);
    expect(frame(0).querySelector(".ql-home")).not.toBeNull();
    expect(frame(2).className).toBe("ql-win framed ql-hidden");
    expect(frame(2).querySelector(".ql-body")!.childNodes).toHaveLength(0);
  });

  it("keeps the selection across theme changes and resizes, and leaves title and fragment alone", () => {
    document.title = "Mirzu";
    const { click, desk, rect, highlighted } = mount("#cloud");
    click("Timers");
    click("Theme");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    resizeElement(desk, 732, 388);
    expect(highlighted()).toEqual(["Timers"]);
    expect([rect(0), rect(1), rect(2)]).toEqual([
      [0, 0, 236, 132],
      [0, 144, 236, 244],
      [248, 0, 484, 388],
    ]);
    expect(location.hash).toBe("#cloud");
    expect(document.title).toBe("Mirzu");
  });

  it("follows 36 % of a new width at home and keeps the hidden frame's old place", () => {
    const { click, desk, rect } = mount("#cloud");
    click("\u2190 Home");
    advance(400);
    resizeElement(desk, 732, 388);
    expect([rect(0), rect(1)]).toEqual([
      [0, 0, 264, 388],
      [276, 0, 456, 388],
    ]);
    expect(rect(2)).toEqual(PAGE[2]);
  });
});
