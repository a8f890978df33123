import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { WINDOW_STATE_EVENT, type WindowControls } from "../shell-api";
import { AppFrame } from "./AppFrame";
import type { StatusEntry } from "./types";

afterEach(cleanup);

const STATUS: StatusEntry[] = [
  ["Mirzu", "0.1.0"],
  ["Base", "1.0"],
];

function controls(): WindowControls & Record<string, ReturnType<typeof vi.fn>> {
  return { minimize: vi.fn(), toggleMaximize: vi.fn(), close: vi.fn() };
}

function mount(props: { controls?: WindowControls; status?: StatusEntry[]; role?: number } = {}) {
  const view = render(
    <AppFrame name="Mirzu" role={props.role ?? 1} controls={props.controls} status={props.status ?? STATUS}>
      <main id="content" />
    </AppFrame>,
  );
  const app = view.container.firstElementChild as HTMLElement;
  return { ...view, app };
}

const tagAndClass = (element: Element) =>
  element.tagName.toLowerCase() + (element.className ? `.${element.className.replace(/ /g, ".")}` : "");

describe("AppFrame structure", () => {
  it("lays out bar, content and status bar with the role colour inline", () => {
    const { app } = mount({ role: 3 });
    expect(tagAndClass(app)).toBe("div.ql-app");
    expect(app.getAttribute("style")).toBe("--role: var(--role-3);");
    expect([...app.children].map(tagAndClass)).toEqual(["header.ql-bar", "main", "footer.ql-status"]);
  });

  it("draws the title bar without window buttons outside the shell", () => {
    const { app, container } = mount();
    const bar = app.querySelector("header")!;
    expect(bar.getAttribute("data-drag-region")).toBe("true");
    expect(bar.innerHTML).toBe(
      '<span class="ql-appid"><i class="ql-role"></i>Mirzu</span>' +
        '<span class="ql-space" data-drag-region="true"></span>',
    );
    expect(container.querySelector(".ql-wc")).toBeNull();
  });

  it("draws the three window buttons in order when controls are present", () => {
    const { app } = mount({ controls: controls() });
    const group = app.querySelector("header > .ql-wc")!;
    expect(group.tagName).toBe("SPAN");
    expect(group.previousElementSibling!.className).toBe("ql-space");
    expect(group.innerHTML).toBe(
      '<button aria-label="Minimize" title="Minimize">\u2014</button>' +
        '<button aria-label="Maximize" title="Maximize">\u25A1</button>' +
        '<button aria-label="Close" title="Close" class="ql-close">\u00D7</button>',
    );
    // Only the bar and the spacer are marked; the buttons must never start a drag.
    expect([...app.querySelectorAll("[data-drag-region]")].map(tagAndClass)).toEqual([
      "header.ql-bar",
      "span.ql-space",
    ]);
  });

  it("shows the status entries after an unmarked spacer", () => {
    const { app } = mount();
    const footer = app.querySelector("footer")!;
    expect(footer.innerHTML).toBe(
      '<span class="ql-space"></span><span>Mirzu <b>0.1.0</b></span><span>Base <b>1.0</b></span>',
    );
  });

  it("leaves only the spacer for an empty status list", () => {
    const { app } = mount({ status: [] });
    expect(app.querySelector("footer")!.innerHTML).toBe('<span class="ql-space"></span>');
  });
});

describe("AppFrame window buttons", () => {
  it.each([
    ["Minimize", "minimize"],
    ["Maximize", "toggleMaximize"],
    ["Close", "close"],
  ] as const)("%s calls %s and nothing else", (label, action) => {
    const record = controls();
    const { getByLabelText } = mount({ controls: record });
    fireEvent.click(getByLabelText(label));
    for (const [name, fn] of Object.entries(record)) {
      expect(fn).toHaveBeenCalledTimes(name === action ? 1 : 0);
    }
  });

  it("names the second button's tooltip after the window's state, as the shell reports it", () => {
    const { getByLabelText } = mount({ controls: controls() });
    const titles = () => ["Minimize", "Maximize", "Close"].map((label) => getByLabelText(label).title);
    const report = (detail: unknown) =>
      act(() => void window.dispatchEvent(new CustomEvent(WINDOW_STATE_EVENT, { detail })));
    expect(titles()).toEqual(["Minimize", "Maximize", "Close"]);
    report({ maximized: true });
    expect(titles()).toEqual(["Minimize", "Restore Down", "Close"]);
    // A notice without a usable state changes nothing.
    for (const detail of [null, {}, { maximized: "no" }]) report(detail);
    expect(titles()).toEqual(["Minimize", "Restore Down", "Close"]);
    report({ maximized: false });
    expect(titles()).toEqual(["Minimize", "Maximize", "Close"]);
    expect(getByLabelText("Maximize").textContent).toBe("\u25A1");
  });

  it("keeps the Maximize label and glyph after presses", () => {
    const { getByLabelText } = mount({ controls: controls() });
    const button = getByLabelText("Maximize");
    fireEvent.click(button);
    fireEvent.click(button);
    expect(getByLabelText("Maximize").textContent).toBe("\u25A1");
  });
});
