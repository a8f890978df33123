import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it, vi } from "vitest";

// Completed as the shell completes it, for the test document's own origin.
const source = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "first_frame.js"), "utf8").replace(
  "__MIRZU_APP_ORIGINS__",
  JSON.stringify(location.origin),
);

// Animation frames run when the test says, so the count of frames to the report is exact.
let frameCallbacks: FrameRequestCallback[] = [];
let reports = 0;

beforeAll(() => {
  window.requestAnimationFrame = (callback) => {
    frameCallbacks.push(callback);
    return frameCallbacks.length;
  };
  window.fetch = vi.fn((url: RequestInfo | URL) => {
    if (String(url) === "mirzu-first-frame://report") reports += 1;
    return Promise.reject(new TypeError("refused"));
  }) as typeof window.fetch;
});

// The script's own task hops are waited for as states; a loaded machine may hold them up long.
const untilAsked = () =>
  vi.waitFor(() => expect(frameCallbacks.length).toBeGreaterThan(0), { timeout: 30_000, interval: 5 });

// Starts the script on a loaded page, runs frames one by one, calls `change` once the second
// frame has been judged, and gives the number of the frame in which the report went.
async function frameOfReport(change: () => void): Promise<number> {
  frameCallbacks = [];
  reports = 0;
  new Function(source)();
  window.dispatchEvent(new Event("load"));
  for (let frame = 1; frame <= 20; frame += 1) {
    // The script has judged the frame before (its queued tasks included) once it asks for this one.
    await untilAsked();
    for (const callback of frameCallbacks.splice(0)) callback(performance.now());
    if (reports > 0) return frame;
    if (frame === 2) {
      await untilAsked();
      change();
      await Promise.resolve();
    }
  }
  throw new Error("no report in 20 frames");
}

describe("the first-frame report", { timeout: 120_000 }, () => {
  it.each([
    ["nothing changes", () => {}, 4],
    ["a class the element names as painting nothing goes", () => desk().classList.remove("ql-still"), 4],
    ["a class the element names as painting nothing comes", () => desk().classList.add("ql-quiet"), 4],
    ["a class the element does not name goes", () => plain().classList.remove("ql-still"), 6],
    ["a named class goes with another one", () => desk().classList.remove("ql-still", "ql-desk"), 6],
    ["a named class goes and another comes", () => desk().setAttribute("class", "ql-desk ql-on"), 6],
    ["another attribute of the naming element changes", () => desk().setAttribute("title", "x"), 6],
    ["text changes", () => (plain().textContent = "changed"), 6],
  ])("when %s", async (_case, change, frame) => {
    document.body.innerHTML = `
      <div id="desk" class="ql-desk ql-still" data-paints-nothing="ql-still ql-quiet"></div>
      <div id="plain" class="ql-desk ql-still">text</div>`;
    expect(await frameOfReport(change)).toBe(frame);
  });
});

describe("the first-frame report of a page that says its first screen is settled", { timeout: 120_000 }, () => {
  const root = document.documentElement;
  const say = (value: string) => () => root.setAttribute("data-first-screen", value);
  const textChanges = () => (plain().textContent = "changed");
  it.each([
    ["it says so before the first frame", say("settled"), () => {}, 2],
    ["it says another word before the first frame", say("loading"), () => {}, 4],
    ["text changes as it says so", () => {}, () => (textChanges(), say("settled")()), 4],
    ["text changes as it says another word", () => {}, () => (textChanges(), say("loading")()), 6],
  ])("when %s", async (_case, before, change, frame) => {
    root.removeAttribute("data-first-screen");
    document.body.innerHTML = `<div id="plain">text</div>`;
    before();
    try {
      expect(await frameOfReport(change)).toBe(frame);
    } finally {
      root.removeAttribute("data-first-screen");
    }
  });
});

describe("the first-frame report where the system web view's channel is there", { timeout: 120_000 }, () => {
  it("is one message carrying nothing, on the channel as it was before the page ran", async () => {
    const sent: unknown[] = [];
    const webview = {
      postMessage(message: unknown) {
        sent.push(message);
        reports += 1;
      },
    };
    const host = window as unknown as { chrome?: { webview?: unknown } };
    const chrome = host.chrome;
    host.chrome = { ...(chrome ?? {}), webview };
    const fetches = vi.mocked(window.fetch).mock.calls.length;
    try {
      document.body.innerHTML = `<div id="plain">text</div>`;
      const replaced = frameOfReport(() => {
        // A page script that replaces the channel's method later reaches nothing.
        webview.postMessage = () => {
          throw new Error("the page's own postMessage");
        };
      });
      expect(await replaced).toBe(4);
      expect(sent).toEqual(["mirzu-first-frame"]);
      expect(vi.mocked(window.fetch).mock.calls.length).toBe(fetches);
    } finally {
      host.chrome = chrome;
    }
  });
});

function desk(): HTMLElement {
  return document.getElementById("desk")!;
}

function plain(): HTMLElement {
  return document.getElementById("plain")!;
}
