import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

const KEY = "a.-:+=^!/*?&<>()[]{}";
const template = readFileSync(
  path.join(path.dirname(fileURLToPath(import.meta.url)), "channel_relay_win32.js"),
  "utf8",
);
const source = template
  .replace("__MIRZU_REQUEST_KEY__", JSON.stringify(KEY))
  .replace("__MIRZU_APP_ORIGINS__", JSON.stringify(location.origin));

// The system web view's message channel: an event target with postMessage.
const webview = Object.assign(new window.EventTarget(), { postMessage: vi.fn((_message: unknown) => {}) });
const replies: string[] = [];

const request = (detail: string) =>
  window.dispatchEvent(new CustomEvent("mirzu:channel-request", { detail }));
const hostAnswers = (data: unknown) => webview.dispatchEvent(new MessageEvent("message", { data }));

beforeAll(() => {
  Object.defineProperty(window, "chrome", { value: { webview } });
  new Function(source)();
  window.addEventListener("mirzu:channel-reply", (event) =>
    replies.push((event as CustomEvent<string>).detail),
  );
});

beforeEach(() => {
  replies.length = 0;
  webview.postMessage.mockClear();
});

describe("the Windows channel relay", () => {
  it("posts the bridge's request with the key, on an object without a prototype", () => {
    request(JSON.stringify([1, "window|minimize", JSON.stringify({ label: "main" }), "t.1-4"]));
    expect(webview.postMessage).toHaveBeenCalledTimes(1);
    const message = webview.postMessage.mock.calls[0][0] as Record<string, unknown>;
    expect(Object.getPrototypeOf(message)).toBeNull();
    expect({ ...message }).toEqual({
      id: 1,
      cmd: "window|minimize",
      key: KEY,
      args: { label: "main" },
      request: "t.1-4",
    });
  });

  it("relays the host's answer to the request it names, once", () => {
    request(JSON.stringify([2, "window|close", "null"]));
    request(JSON.stringify([3, "window|internal_toggle_maximize", "null"]));
    hostAnswers({ id: 3, ok: false, error: "Command window|internal_toggle_maximize not allowed by ACL" });
    hostAnswers({ id: 2, ok: true, value: null });
    hostAnswers({ id: 2, ok: true, value: null });
    expect(replies).toEqual([
      JSON.stringify([3, false, "Command window|internal_toggle_maximize not allowed by ACL"]),
      JSON.stringify([2, true, null]),
    ]);
  });

  it("ignores answers to nothing it asked and requests it cannot read", () => {
    hostAnswers({ id: 99, ok: true, value: null });
    hostAnswers("text");
    hostAnswers(null);
    request("not json");
    request(JSON.stringify(["1", "window|close", "null"]));
    request(JSON.stringify([4, "window|close", "{"]));
    expect(replies).toEqual([]);
    expect(webview.postMessage).not.toHaveBeenCalled();
  });

  it("keeps the request from the page's own listeners and the key out of every event", () => {
    const seen = vi.fn();
    window.addEventListener("mirzu:channel-request", seen, true);
    request(JSON.stringify([5, "window|minimize", "null"]));
    hostAnswers({ id: 5, ok: true, value: null });
    expect(seen).not.toHaveBeenCalled();
    expect(replies.join("")).not.toContain(KEY);
    window.removeEventListener("mirzu:channel-request", seen, true);
  });
});
