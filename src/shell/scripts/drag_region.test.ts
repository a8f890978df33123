import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

const source = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "drag_region.js"), "utf8").replace(
  "__MIRZU_APP_ORIGINS__",
  JSON.stringify(location.origin),
);
const invoke = vi.fn((_command: string) => Promise.resolve(null));
const pageListener = vi.fn();

beforeAll(() => {
  Object.defineProperty(window, "__mirzuBridge", { value: { invoke } });
  new Function(source)();
  // A page listener registered after the shell's, as every page listener is.
  window.addEventListener("mousedown", pageListener, true);
  document.body.innerHTML = `
    <header id="bar" data-drag-region="true">
      <span id="appid"><i id="mark"></i>Mirzu</span>
      <span id="space" data-drag-region="true"></span>
      <span class="ql-wc"><button id="minimize">—</button></span>
    </header>
    <div id="deep" data-drag-region="deep">
      <p id="deep-text">text</p>
      <a id="link" href="#">a</a> <button id="button">b</button> <input id="input">
      <select id="select"></select> <textarea id="textarea"></textarea> <label id="label">l</label>
      <details><summary id="summary">s</summary></details>
      <div id="editable" contenteditable="">e</div> <div id="editable-true" contenteditable="true">e</div>
      <div id="editable-false" contenteditable="false">e</div>
      <div id="tabindex" tabindex="0">t</div> <div id="tabindex-minus" tabindex="-1">t</div>
      <div id="role-button" role="button">r</div> <div id="role-link" role="link">r</div>
      <div id="role-menuitem" role="menuitem">r</div> <div id="role-tab" role="tab">r</div>
      <div id="role-checkbox" role="checkbox">r</div> <div id="role-radio" role="radio">r</div>
      <div id="role-switch" role="switch">r</div> <div id="role-option" role="option">r</div>
      <div id="role-other" role="presentation">r</div>
      <button id="marked-button" data-drag-region="true">m</button>
      <div id="blocked" data-drag-region="false"><span id="blocked-child">x</span></div>
      <div id="unknown" data-drag-region="maybe"><span id="unknown-child">x</span></div>
      <div id="empty" data-drag-region=""><span id="empty-child">x</span></div>
    </div>
    <footer id="status"><span id="status-entry">Mirzu <b>0.1.0</b></span></footer>
    <div id="host-true" data-drag-region="true"></div>
    <div id="host-deep" data-drag-region="deep"></div>`;
  for (const id of ["host-true", "host-deep"]) {
    const root = document.getElementById(id)!.attachShadow({ mode: "open" });
    root.innerHTML = `<span class="inner">inside</span>`;
  }
});

beforeEach(() => {
  invoke.mockClear();
  pageListener.mockClear();
});

function press(target: Element, init: MouseEventInit = {}) {
  const event = new MouseEvent("mousedown", {
    bubbles: true,
    cancelable: true,
    composed: true,
    button: 0,
    detail: 1,
    ...init,
  });
  target.dispatchEvent(event);
  return event;
}

const byId = (id: string) => document.getElementById(id)!;
const inShadow = (id: string) => byId(id).shadowRoot!.querySelector(".inner")!;

describe("the drag-region walk", () => {
  const drags: [string, () => Element][] = [
    ["the title bar's own background", () => byId("bar")],
    ["the spacer", () => byId("space")],
    ["text inside a deep region", () => byId("deep-text")],
    ["the deep region itself", () => byId("deep")],
    ["contenteditable=false inside a deep region", () => byId("editable-false")],
    ["tabindex=-1 inside a deep region", () => byId("tabindex-minus")],
    ["a role that is not interactive", () => byId("role-other")],
    ["a marked interactive element itself", () => byId("marked-button")],
    ["an unknown marker value, walking on to deep", () => byId("unknown-child")],
    ["an element marked with an empty value, pressed itself", () => byId("empty")],
    ["a shadow tree under a deep host", () => inShadow("host-deep")],
  ];
  it.each(drags)("a press on %s starts a drag", (_name, target) => {
    const event = press(target());
    expect(invoke).toHaveBeenCalledWith("window|start_dragging");
    expect(event.defaultPrevented).toBe(true);
    expect(pageListener).not.toHaveBeenCalled();
  });

  const noDrags: [string, () => Element][] = [
    ["the app id (the page lets presses through it with CSS, not the script)", () => byId("appid")],
    ["the role mark", () => byId("mark")],
    ["a window button", () => byId("minimize")],
    ["the status bar", () => byId("status-entry")],
    ...(
      [
        "link", "button", "input", "select", "textarea", "label", "summary", "editable",
        "editable-true", "tabindex", "role-button", "role-link", "role-menuitem", "role-tab",
        "role-checkbox", "role-radio", "role-switch", "role-option",
      ] as const
    ).map((id): [string, () => Element] => [`interactive #${id} in a deep region`, () => byId(id)]),
    ["a child of a region marked false", () => byId("blocked-child")],
    ["a region marked false", () => byId("blocked")],
    ["a child of an element marked with an empty value", () => byId("empty-child")],
    ["a shadow tree under a host marked true", () => inShadow("host-true")],
    ["an unmarked page", () => document.body],
  ];
  it.each(noDrags)("a press on %s does not drag", (_name, target) => {
    const event = press(target());
    expect(invoke).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
    expect(pageListener).toHaveBeenCalledTimes(1);
  });
});

describe("which presses count", () => {
  it("a double press asks for the internal toggle maximize", () => {
    press(byId("space"), { detail: 2 });
    expect(invoke).toHaveBeenCalledExactlyOnceWith("window|internal_toggle_maximize");
  });

  it.each([
    ["the secondary button", { button: 2 }],
    ["the middle button", { button: 1 }],
    ["the third press of a triple click", { detail: 3 }],
    ["a press with no click count", { detail: 0 }],
  ])("%s is ignored", (_name, init) => {
    const event = press(byId("space"), init);
    expect(invoke).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(false);
    expect(pageListener).toHaveBeenCalledTimes(1);
  });

  it("a refused request shows nothing", async () => {
    invoke.mockImplementationOnce(() => Promise.reject("Command window|internal_toggle_maximize not allowed by ACL"));
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    press(byId("space"), { detail: 2 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});
