import { cleanup, render } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { advance, installFakeResizeObserver, observedCount, resizeElement } from "../test-support/fakeResizeObserver";
import { Desk } from "./Desk";
import type { FrameSpec, Layout, Rect } from "./types";

beforeEach(() => {
  vi.useFakeTimers();
  installFakeResizeObserver();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// One slot "a" whose FrameSpec the test changes between renderings.
function frameSpec(
  kind: string,
  key: string | undefined,
  text: string | null,
  rect: Rect | null = [0, 0, 100, 50],
): FrameSpec {
  return { kind, key, rect, node: text === null ? null : <p>{text}</p> };
}

const one =
  (a: FrameSpec): Layout =>
  () => ({ a });

function mount(layout: Layout) {
  const view = render(<Desk layout={layout} />);
  const desk = view.container.querySelector<HTMLElement>(".ql-desk")!;
  const frames = () => [...desk.querySelectorAll<HTMLElement>(":scope > section")];
  const frame = () => frames()[0]!;
  const show = (next: Layout) => view.rerender(<Desk layout={next} />);
  return { ...view, desk, frames, frame, show };
}

function geometry(element: HTMLElement) {
  const { left, top, width, height } = element.style;
  return [left, top, width, height];
}

function body(element: HTMLElement): string {
  return element.querySelector(".ql-body")!.textContent ?? "";
}

describe("Desk measurement and the still state", () => {
  it("shows no frames and stays still until the first notification", () => {
    const layout = vi.fn(one(frameSpec("k", undefined, "x")));
    const { desk, frames } = mount(layout);
    expect(desk.className).toBe("ql-desk ql-still");
    expect(`${desk.parentElement!.tagName} ${desk.parentElement!.className}`).toBe("MAIN ql-deskwrap");
    expect(frames()).toHaveLength(0);
    expect(layout).not.toHaveBeenCalled();
    advance(1000);
    expect(desk.classList.contains("ql-still")).toBe(true);
  });

  it("places frames at once on the first measurement and stays still until 80 ms after it", () => {
    const layout = vi.fn(one(frameSpec("k", undefined, "x", [1, 2, 3, 4])));
    const { desk, frame } = mount(layout);
    resizeElement(desk, 1072, 608);
    expect(layout).toHaveBeenLastCalledWith(1072, 608, 12);
    expect(geometry(frame())).toEqual(["1px", "2px", "3px", "4px"]);
    expect(desk.classList.contains("ql-still")).toBe(true);
    advance(79);
    expect(desk.classList.contains("ql-still")).toBe(true);
    advance(1);
    expect(desk.className).toBe("ql-desk");
  });

  it("says it is laid out once, in the commit that places its first frames", () => {
    const framesWhenCalled: number[] = [];
    const view = render(
      <Desk layout={one(frameSpec("k", undefined, "x"))} onLaidOut={() => framesWhenCalled.push(count())} />,
    );
    const desk = view.container.querySelector<HTMLElement>(".ql-desk")!;
    const count = () => desk.querySelectorAll(":scope > section").length;
    advance(1000);
    expect(framesWhenCalled).toEqual([]);
    resizeElement(desk, 1072, 608);
    expect(framesWhenCalled).toEqual([1]);
    resizeElement(desk, 900, 500);
    advance(1000);
    expect(framesWhenCalled).toEqual([1]);
  });

  it("is still from the first size change of a burst until 80 ms after the last", () => {
    const layout = vi.fn<Layout>((width, height) => ({ a: frameSpec("k", undefined, "x", [0, 0, width, height]) }));
    const { desk, frame } = mount(layout);
    resizeElement(desk, 500, 400);
    advance(200);
    expect(desk.classList.contains("ql-still")).toBe(false);

    for (let step = 1; step <= 5; step++) {
      resizeElement(desk, 500 + step * 10, 400);
      expect(desk.classList.contains("ql-still")).toBe(true);
      advance(50);
    }
    expect(geometry(frame())).toEqual(["0px", "0px", "550px", "400px"]);
    advance(29);
    expect(desk.classList.contains("ql-still")).toBe(true);
    advance(1);
    expect(desk.classList.contains("ql-still")).toBe(false);
  });

  it("reads the size from the element, not from the notification", () => {
    const layout = vi.fn(one(frameSpec("k", undefined, "x")));
    const { desk } = mount(layout);
    // The fake's entry carries jsdom's 0 by 0 bounding box.
    resizeElement(desk, 732, 388);
    expect(layout).toHaveBeenLastCalledWith(732, 388, 12);
  });

  it("stops observing and cancels the still timer when unmounted", () => {
    const { desk, unmount } = mount(one(frameSpec("k", undefined, "x")));
    expect(observedCount()).toBe(1);
    resizeElement(desk, 100, 100);
    unmount();
    expect(observedCount()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("Desk slots", () => {
  const three =
    (order: string[], rects: Record<string, Rect | null>): Layout =>
    () =>
      Object.fromEntries(order.map((name) => [name, frameSpec(name, undefined, name, rects[name] ?? null)]));

  it("keeps one element per slot across layout changes and reorders", () => {
    const { desk, frames, show } = mount(three(["x", "y", "z"], { x: [0, 0, 10, 10], y: [10, 0, 10, 10] }));
    resizeElement(desk, 300, 200);
    const before = frames();
    expect(before.map(body)).toEqual(["x", "y", "z"]);

    show(three(["z", "x", "y"], { x: [50, 50, 5, 5], z: [0, 0, 1, 1] }));
    const after = frames();
    expect(after.map(body)).toEqual(["z", "x", "y"]);
    expect(after[0]).toBe(before[2]);
    expect(after[1]).toBe(before[0]);
    expect(after[2]).toBe(before[1]);
  });

  it("removes the frame of a slot that leaves the layout, with its pending timer", () => {
    const { desk, frames, show } = mount(() => ({
      a: frameSpec("home", undefined, "A"),
      b: frameSpec("home", undefined, "B"),
    }));
    resizeElement(desk, 300, 200);
    advance(100);
    show(() => ({ a: frameSpec("home", undefined, "A"), b: frameSpec("small", undefined, "B2") }));
    expect(frames()[1]!.classList.contains("ql-swap")).toBe(true);
    show(() => ({ a: frameSpec("home", undefined, "A") }));
    expect(frames()).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("renders the frame structure", () => {
    const { desk, frame } = mount(one(frameSpec("k", undefined, "x")));
    resizeElement(desk, 300, 200);
    const section = frame();
    expect(section.tagName).toBe("SECTION");
    expect(section.className).toBe("ql-win framed");
    expect([...section.children].map((child) => `${child.tagName}.${child.className}`)).toEqual([
      "SPAN.corners",
      "DIV.ql-body",
    ]);
    expect(section.firstElementChild!.childNodes).toHaveLength(0);
    expect(section.querySelector(".ql-body")!.innerHTML).toBe("<p>x</p>");
  });
});

describe("DeskFrame placement", () => {
  it("keeps its last rectangle while hidden and shows again from there", () => {
    const { desk, frame, show } = mount(one(frameSpec("k", undefined, "x", [10, 20, 300, 400])));
    resizeElement(desk, 800, 600);
    const element = frame();
    show(one(frameSpec("k", undefined, "x", null)));
    expect(frame()).toBe(element);
    expect(element.classList.contains("ql-hidden")).toBe(true);
    expect(geometry(element)).toEqual(["10px", "20px", "300px", "400px"]);

    show(one(frameSpec("k", undefined, "x", [30, 40, 50, 60])));
    expect(element.classList.contains("ql-hidden")).toBe(false);
    expect(geometry(element)).toEqual(["30px", "40px", "50px", "60px"]);
  });

  it("stands at the corner with no size when first created hidden, then takes its rectangle", () => {
    const { desk, frame, show } = mount(one(frameSpec("none", undefined, null, null)));
    resizeElement(desk, 800, 600);
    const element = frame();
    expect(element.className).toBe("ql-win framed ql-hidden");
    expect(geometry(element)).toEqual(["0px", "0px", "0px", "0px"]);
    show(one(frameSpec("none", undefined, null, [248, 0, 824, 608])));
    expect(frame()).toBe(element);
    expect(geometry(element)).toEqual(["248px", "0px", "824px", "608px"]);
  });

  it("draws negative sizes as 0 and keeps negative positions", () => {
    const { desk, frame } = mount(one(frameSpec("k", undefined, "x", [-8, -3, -20, -1])));
    resizeElement(desk, 100, 100);
    expect(geometry(frame())).toEqual(["-8px", "-3px", "0px", "0px"]);
  });

  it("moves and hides in the same rendering that starts a content transition", () => {
    const { desk, frame, show } = mount(one(frameSpec("home", undefined, "home", [0, 0, 386, 608])));
    resizeElement(desk, 1072, 608);
    show(one(frameSpec("small", undefined, "small", [0, 0, 236, 132])));
    expect(geometry(frame())).toEqual(["0px", "0px", "236px", "132px"]);
    expect(frame().classList.contains("ql-swap")).toBe(true);
  });
});

describe("DeskFrame content transitions", () => {
  // Mounts a measured desk with one frame showing `first`, past the still period.
  function settled(first: FrameSpec) {
    const view = mount(one(first));
    resizeElement(view.desk, 800, 600);
    advance(100);
    return { ...view, to: (next: FrameSpec) => view.show(one(next)) };
  }
  const classes = (element: HTMLElement) => element.className;

  it("shows fresh content of the same identity at once, without a class", () => {
    const { frame, to } = settled(frameSpec("tree", undefined, "old"));
    to(frameSpec("tree", undefined, "new"));
    expect(body(frame())).toBe("new");
    expect(classes(frame())).toBe("ql-win framed");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("recalibrates within a kind: new content at once, ql-recal for 160 ms", () => {
    const { frame, to } = settled(frameSpec("page", "cloud", "Cloud"));
    to(frameSpec("page", "inbox", "Inbox"));
    expect(body(frame())).toBe("Inbox");
    expect(classes(frame())).toBe("ql-win framed ql-recal");
    advance(159);
    expect(frame().classList.contains("ql-recal")).toBe(true);
    advance(1);
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("restarts the 160 ms with the newer content on another recalibration", () => {
    const { frame, to } = settled(frameSpec("page", "cloud", "Cloud"));
    to(frameSpec("page", "inbox", "Inbox"));
    advance(100);
    to(frameSpec("page", "timers", "Timers"));
    expect(body(frame())).toBe("Timers");
    advance(159);
    expect(frame().classList.contains("ql-recal")).toBe(true);
    advance(1);
    expect(frame().classList.contains("ql-recal")).toBe(false);
  });

  // Hidden frames and outgoing content take no focus and are left out of the accessibility tree.
  it.each([
    ["fresh content of its identity", frameSpec("page", "a", "a2"), false, false],
    ["a recalibration", frameSpec("page", "b", "b"), false, false],
    ["a swap, until it completes", frameSpec("small", undefined, "small"), true, false],
    ["hiding", frameSpec("page", "a", "a", null), true, true],
  ])("is inert only during %s", (_, next, inertAtOnce, inertAfter) => {
    const { frame, to } = settled(frameSpec("page", "a", "a"));
    const inert = () => frame().hasAttribute("inert");
    expect(inert()).toBe(false);
    to(next);
    expect(inert()).toBe(inertAtOnce);
    advance(400);
    expect(inert()).toBe(inertAfter);
  });

  it("carries its FrameSpec's label as its accessible name, and none without one", () => {
    const { frame, to } = settled({ ...frameSpec("page", "a", "A"), label: "Alpha" });
    expect(frame().getAttribute("aria-label")).toBe("Alpha");
    to(frameSpec("page", "a", "A"));
    expect(frame().hasAttribute("aria-label")).toBe(false);
  });

  it("swaps to another kind: old content under ql-swap for 390 ms, then the new", () => {
    const { frame, to } = settled(frameSpec("home", undefined, "home"));
    to(frameSpec("small", undefined, "small"));
    expect(body(frame())).toBe("home");
    expect(classes(frame())).toBe("ql-win framed ql-swap");
    advance(389);
    expect(body(frame())).toBe("home");
    expect(frame().classList.contains("ql-swap")).toBe(true);
    advance(1);
    expect(body(frame())).toBe("small");
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("drops the swap at once when the shown identity comes back before it completes", () => {
    const { frame, to } = settled(frameSpec("home", undefined, "home"));
    to(frameSpec("small", undefined, "small"));
    advance(200);
    to(frameSpec("home", undefined, "home again"));
    expect(body(frame())).toBe("home again");
    expect(classes(frame())).toBe("ql-win framed");
    advance(1000);
    expect(body(frame())).toBe("home again");
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("completes a swap 390 ms after the last rendering of its frame", () => {
    const { frame, to } = settled(frameSpec("home", undefined, "home"));
    to(frameSpec("small", undefined, "small 1"));
    advance(300);
    to(frameSpec("small", undefined, "small 2"));
    advance(389);
    expect(body(frame())).toBe("home");
    expect(frame().classList.contains("ql-swap")).toBe(true);
    advance(1);
    expect(body(frame())).toBe("small 2");
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("turns a pending swap into a recalibration when the kind returns with another key", () => {
    const { frame, to } = settled(frameSpec("page", "cloud", "Cloud"));
    to(frameSpec("none", undefined, null, null));
    expect(classes(frame())).toBe("ql-win framed ql-swap ql-hidden");
    advance(100);
    to(frameSpec("page", "inbox", "Inbox"));
    expect(body(frame())).toBe("Inbox");
    expect(classes(frame())).toBe("ql-win framed ql-recal");
    advance(160);
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("counts a new content object as a change even when it looks the same", () => {
    const { frame, to } = settled(frameSpec("page", "cloud", "Cloud"));
    to(frameSpec("page", "inbox", "Inbox"));
    advance(100);
    // Same identity, equal-looking new node: a run of the rules that clears the mark.
    to(frameSpec("page", "inbox", "Inbox"));
    expect(classes(frame())).toBe("ql-win framed");
  });

  it("cancels a pending swap when the desk is unmounted", () => {
    const { to, unmount } = settled(frameSpec("home", undefined, "home"));
    to(frameSpec("small", undefined, "small"));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("shows the first content of a new frame at once, with no transition", () => {
    const first: ReactNode = <em>first</em>;
    const { desk, frame } = mount(one({ kind: "page", key: "cloud", rect: [0, 0, 1, 1], node: first }));
    resizeElement(desk, 10, 10);
    expect(body(frame())).toBe("first");
    expect(classes(frame())).toBe("ql-win framed");
  });
});

describe("DeskFrame under StrictMode's doubled effects", () => {
  it.each([
    ["page", "inbox", "Inbox", "ql-win framed ql-recal"],
    ["small", undefined, "Cloud", "ql-win framed ql-swap"],
  ] as const)("moving to %s|%s plays the same transition", (kind, key, shownText, expected) => {
    const wrap = (layout: Layout) => (
      <StrictMode>
        <Desk layout={layout} />
      </StrictMode>
    );
    const view = render(wrap(one(frameSpec("page", "cloud", "Cloud"))));
    const desk = view.container.querySelector<HTMLElement>(".ql-desk")!;
    resizeElement(desk, 800, 600);
    advance(100);
    view.rerender(wrap(one(frameSpec(kind, key, kind === "page" ? "Inbox" : "Small"))));
    const frame = desk.querySelector<HTMLElement>("section")!;
    expect(frame.className).toBe(expected);
    expect(body(frame)).toBe(shownText);
  });
});
