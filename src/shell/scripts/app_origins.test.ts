import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it, vi } from "vitest";

// Each of the shell's scripts checks the document it was given: in one of another origin than
// the app's it leaves nothing behind, whatever the web view injected it into.
const here = path.dirname(fileURLToPath(import.meta.url));
const completed = (file: string, origins: string) =>
  readFileSync(path.join(here, file), "utf8")
    .replace("__MIRZU_REQUEST_KEY__", JSON.stringify("k".repeat(20)))
    .replace("__MIRZU_WINDOW_LABEL__", JSON.stringify("main"))
    .replace("__MIRZU_IPC_ORIGIN__", JSON.stringify("ipc://localhost"))
    .replace("__MIRZU_APP_ORIGINS__", JSON.stringify(origins));

const scripts = ["bridge.js", "drag_region.js", "channel_relay.js", "channel_relay_win32.js", "first_frame.js", "window_state.js"];

describe("the shell's scripts in a document of another origin", () => {
  it("the test document's origin is not the app's", () => {
    expect(location.origin).not.toBe("mirzu://localhost");
  });

  it.each(scripts)("%s defines, hears and sends nothing", (file) => {
    const added = vi.spyOn(window, "addEventListener");
    const fetched = vi.fn(() => Promise.resolve(new Response("")));
    vi.stubGlobal("fetch", fetched);
    const posted = vi.fn(() => Promise.resolve(null));
    Object.assign(window, { webkit: { messageHandlers: { mirzuIpc: { postMessage: posted } } } });
    Object.assign(window, { chrome: { webview: { postMessage: posted, addEventListener: vi.fn() } } });

    // A document whose address merely contains the app's origin is another origin as well.
    new Function(completed(file, `mirzu://localhost http://evil.test/${location.host}`))();

    expect(added).not.toHaveBeenCalled();
    expect("__mirzuBridge" in window).toBe(false);
    expect(fetched).not.toHaveBeenCalled();
    expect(posted).not.toHaveBeenCalled();
    added.mockRestore();
    vi.unstubAllGlobals();
  });

  it.each(scripts)("%s does run in a document of the app's origin", (file) => {
    const added = vi.spyOn(window, "addEventListener");
    new Function(completed(file, `mirzu://localhost ${location.origin}`))();
    expect(added.mock.calls.length + ("__mirzuBridge" in window ? 1 : 0)).toBeGreaterThan(0);
    added.mockRestore();
  });
});
