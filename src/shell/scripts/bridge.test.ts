import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

const KEY = "a.-:+=^!/*?&<>()[]{}";
const here = path.dirname(fileURLToPath(import.meta.url));
const source = readFileSync(path.join(here, "bridge.js"), "utf8")
  .replace("__MIRZU_REQUEST_KEY__", JSON.stringify(KEY))
  .replace("__MIRZU_WINDOW_LABEL__", JSON.stringify("main"))
  .replace("__MIRZU_IPC_ORIGIN__", JSON.stringify("ipc://localhost"))
  .replace(
    "__MIRZU_APP_ORIGINS__",
    JSON.stringify(`mirzu://localhost ${location.origin}`),
  );
// The channel's end in the page; in the window it runs in a script world of its own.
const relay = readFileSync(path.join(here, "channel_relay.js"), "utf8")
  .replace("__MIRZU_REQUEST_KEY__", JSON.stringify(KEY))
  .replace("__MIRZU_APP_ORIGINS__", JSON.stringify(location.origin));

type Answer = { status: number; body: string } | "network-failure";
let answer: Answer = { status: 200, body: "null" };
const fetchCalls: { url: string; init: RequestInit }[] = [];
const channel = {
  postMessage: vi.fn((_message: unknown) => Promise.resolve(null as unknown)),
};

declare global {
  interface Window {
    __mirzuShell: boolean;
    __mirzuPage: { windowLabel: string };
    __mirzuBridge: { invoke(command: string, args?: object): Promise<unknown> };
  }
}

beforeAll(() => {
  window.fetch = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => {
    fetchCalls.push({ url: String(url), init: init ?? {} });
    if (answer === "network-failure") throw new TypeError("Load failed");
    return new Response(answer.body, { status: answer.status });
  }) as typeof fetch;
  Object.defineProperty(window, "webkit", {
    value: { messageHandlers: { mirzuIpc: channel } },
  });
  new Function(source)();
  new Function(relay)();
});

beforeEach(() => {
  answer = { status: 200, body: "null" };
  fetchCalls.length = 0;
  channel.postMessage.mockClear();
});

describe("the page globals", () => {
  it("are defined, read-only and frozen", () => {
    expect(window.__mirzuShell).toBe(true);
    expect(window.__mirzuPage).toEqual({ windowLabel: "main" });
    expect(Object.isFrozen(window.__mirzuPage)).toBe(true);
    expect(Object.isFrozen(window.__mirzuBridge)).toBe(true);
    for (const name of [
      "__mirzuShell",
      "__mirzuPage",
      "__mirzuBridge",
    ] as const) {
      expect(() => {
        "use strict";
        (window as unknown as Record<string, unknown>)[name] = 1;
      }).toThrow(TypeError);
      expect(Object.getOwnPropertyDescriptor(window, name)?.configurable).toBe(
        false,
      );
    }
  });

  it("never show the key", () => {
    const visible = [
      ...Object.getOwnPropertyNames(window).filter((name) =>
        name.startsWith("__mirzu"),
      ),
      String(window.__mirzuBridge.invoke),
      JSON.stringify(window.__mirzuPage),
    ].join(" ");
    expect(visible).not.toContain(KEY);
  });
});

const requestIdOf = (call: { init: RequestInit }) =>
  (call.init.headers as Record<string, string>)["Mirzu-Request-Id"];

describe("invoke", () => {
  it("posts the command to the IPC origin with the key and the arguments as JSON", async () => {
    await expect(
      window.__mirzuBridge.invoke("window|minimize", { label: "main" }),
    ).resolves.toBeNull();
    expect(fetchCalls).toHaveLength(1);
    const [{ url, init }] = fetchCalls;
    expect(url).toBe("ipc://localhost/window%7Cminimize");
    expect(init.method).toBe("POST");
    expect((init.headers as Record<string, string>)["Mirzu-Request-Key"]).toBe(
      KEY,
    );
    expect(init.body).toBe('{"label":"main"}');
  });

  it("sends null when there are no arguments", async () => {
    await window.__mirzuBridge.invoke("window|start_dragging");
    expect(fetchCalls[0].init.body).toBe("null");
  });

  it("resolves with the answer's JSON and rejects with a refusal's text", async () => {
    answer = { status: 200, body: '{"width":3}' };
    await expect(window.__mirzuBridge.invoke("x")).resolves.toEqual({
      width: 3,
    });
    answer = {
      status: 403,
      body: "Command window|inner_size not allowed by ACL",
    };
    await expect(window.__mirzuBridge.invoke("window|inner_size")).rejects.toBe(
      "Command window|inner_size not allowed by ACL",
    );
    expect(channel.postMessage).not.toHaveBeenCalled();
  });

  it("falls back to the message channel only when the request fails", async () => {
    answer = "network-failure";
    channel.postMessage.mockResolvedValueOnce(null);
    await expect(
      window.__mirzuBridge.invoke("window|close", { label: "main" }),
    ).resolves.toBeNull();
    expect(channel.postMessage).toHaveBeenCalledExactlyOnceWith({
      cmd: "window|close",
      key: KEY,
      body: JSON.stringify({ label: "main" }),
      document: window.location.href,
      request: requestIdOf(fetchCalls[0]),
    });
    channel.postMessage.mockRejectedValueOnce(
      new Error("Command window|close not allowed by ACL"),
    );
    await expect(window.__mirzuBridge.invoke("window|close")).rejects.toBe(
      "Command window|close not allowed by ACL",
    );
  });

  it("takes a readable answer without a word as the host's no answer, and asks the channel", async () => {
    // Where the IPC address is on the page's own origin (Windows), the host's "no answer" is a
    // response the page can read: a status without any text.
    answer = { status: 403, body: "" };
    channel.postMessage.mockResolvedValueOnce(null);
    await expect(
      window.__mirzuBridge.invoke("window|minimize", { label: "main" }),
    ).resolves.toBeNull();
    expect(channel.postMessage).toHaveBeenCalledExactlyOnceWith({
      cmd: "window|minimize",
      key: KEY,
      body: JSON.stringify({ label: "main" }),
      document: window.location.href,
      request: requestIdOf(fetchCalls[0]),
    });
    // A refusal that says why is the host's answer: the channel is not asked.
    channel.postMessage.mockClear();
    answer = {
      status: 403,
      body: "Command window|minimize not allowed by ACL",
    };
    await expect(window.__mirzuBridge.invoke("window|minimize")).rejects.toBe(
      "Command window|minimize not allowed by ACL",
    );
    // An empty success is an answer too.
    answer = { status: 200, body: "" };
    await expect(
      window.__mirzuBridge.invoke("window|minimize"),
    ).resolves.toBeNull();
    expect(channel.postMessage).not.toHaveBeenCalled();
  });

  it("gives every request an id of its own and the channel the id of the fetch it follows", async () => {
    await window.__mirzuBridge.invoke("window|minimize");
    await window.__mirzuBridge.invoke("window|minimize");
    answer = "network-failure";
    await window.__mirzuBridge.invoke("window|toggle_maximize", {
      label: "main",
    });
    const ids = fetchCalls.map(requestIdOf);
    // What the host takes as an id: at most 64 letters, digits, '.', '_' or '-'.
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9._-]{1,64}$/);
    expect(new Set(ids).size).toBe(3);
    // The host answers a fallback whose id it carried out already from its record, so the
    // channel must name the very request that failed, not a new one.
    expect(channel.postMessage).toHaveBeenCalledTimes(1);
    expect(
      (channel.postMessage.mock.calls[0][0] as { request: string }).request,
    ).toBe(ids[2]);
  });

  it("keeps a flood's messages to the host one at a time, and answers every one", async () => {
    answer = "network-failure";
    const pending: (() => void)[] = [];
    channel.postMessage.mockImplementation(
      () => new Promise((resolve) => pending.push(() => resolve(null))),
    );
    try {
      const calls = Array.from({ length: 30 }, () =>
        window.__mirzuBridge.invoke("window|minimize"),
      );
      await vi.waitFor(() =>
        expect(channel.postMessage).toHaveBeenCalledTimes(1),
      );
      for (let settled = 0; settled < 30; ++settled) {
        await vi.waitFor(() => expect(pending).toHaveLength(1));
        expect(channel.postMessage).toHaveBeenCalledTimes(settled + 1);
        pending.shift()?.();
      }
      await expect(Promise.all(calls)).resolves.toHaveLength(30);
      expect(channel.postMessage).toHaveBeenCalledTimes(30);
    } finally {
      channel.postMessage.mockImplementation(() => Promise.resolve(null));
    }
  });

  it("lets a message the host leaves unanswered go: the bridge hears nothing and the next is sent", async () => {
    answer = "network-failure";
    // No value at all: the host let the message go.
    channel.postMessage.mockResolvedValueOnce(undefined);
    let dropped = "pending";
    void window.__mirzuBridge.invoke("window|minimize").then(
      () => (dropped = "answered"),
      () => (dropped = "refused"),
    );
    await vi.waitFor(() =>
      expect(channel.postMessage).toHaveBeenCalledTimes(1),
    );
    // The next request takes the freed place and is answered; only then is the first judged.
    await expect(
      window.__mirzuBridge.invoke("window|toggle_maximize"),
    ).resolves.toBeNull();
    expect(channel.postMessage).toHaveBeenCalledTimes(2);
    expect(dropped).toBe("pending");
  });

  it("refuses on the channel a body over the host's limit without sending it", async () => {
    answer = "network-failure";
    const text = "x".repeat(65536);
    await expect(
      window.__mirzuBridge.invoke("window|close", { text }),
    ).rejects.toBe(
      "Command window|close: the request body exceeds 65536 bytes",
    );
    expect(channel.postMessage).not.toHaveBeenCalled();
  });

  it("hands the key only to objects without a prototype", async () => {
    await window.__mirzuBridge.invoke("window|minimize", { label: "main" });
    const [{ init }] = fetchCalls;
    expect(Object.getPrototypeOf(init)).toBeNull();
    expect(Object.getPrototypeOf(init.headers)).toBeNull();
  });

  it("keeps the fetch it found, so a page that replaces fetch never sees the key", async () => {
    const spy = vi.fn();
    const original = window.fetch;
    window.fetch = spy as unknown as typeof fetch;
    try {
      await window.__mirzuBridge.invoke("window|minimize", { label: "main" });
    } finally {
      window.fetch = original;
    }
    expect(spy).not.toHaveBeenCalled();
    expect(fetchCalls).toHaveLength(1);
  });

  it("rejects arguments that cannot be sent", async () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    await expect(window.__mirzuBridge.invoke("x", cyclic)).rejects.toBeTypeOf(
      "string",
    );
    expect(fetchCalls).toHaveLength(0);
  });
});
