import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { AppFrame } from "../app-frame";
import { invoke } from "./invoke";
import { controlsFor, makeWindowControls } from "./window-controls";

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

function installBridge(impl: Invoke) {
  const fake = vi.fn(impl);
  vi.stubGlobal("__mirzuBridge", Object.freeze({ invoke: fake }));
  vi.stubGlobal("__mirzuPage", Object.freeze({ windowLabel: "main" }));
  return fake;
}

beforeEach(() => {
  vi.unstubAllGlobals();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

// Lets pending promise callbacks (and any unhandled-rejection report) run.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("invoke", () => {
  it("passes command and arguments to the bridge and returns its answer", async () => {
    const bridge = installBridge(async () => "done");
    await expect(invoke("window|minimize", { label: "main" })).resolves.toBe("done");
    expect(bridge).toHaveBeenCalledWith("window|minimize", { label: "main" });
  });

  it("rejects, rather than throwing, without a bridge or when the bridge throws", async () => {
    await expect(invoke("window|close")).rejects.toThrow();
    installBridge(() => {
      throw new Error("boom");
    });
    await expect(invoke("window|close")).rejects.toThrow("boom");
  });
});

describe("window controls", () => {
  it.each([
    [true, true],
    [false, false],
    [undefined, false],
    ["true", false],
    [1, false],
  ])("presence flag %j gives controls: %s", (flag, present) => {
    expect(controlsFor(flag) !== undefined).toBe(present);
  });

  it.each([
    ["minimize", "window|minimize"],
    ["toggleMaximize", "window|toggle_maximize"],
    ["close", "window|close"],
  ] as const)("%s sends %s for the window in the page metadata and returns nothing", (action, command) => {
    const bridge = installBridge(async () => null);
    vi.stubGlobal("__mirzuPage", Object.freeze({ windowLabel: "other" }));
    const result = makeWindowControls()[action]({ type: "click" });
    expect(result).toBeUndefined();
    expect(bridge).toHaveBeenCalledExactlyOnceWith(command, { label: "other" });
  });

  it("swallows a refused request without an unhandled rejection", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    try {
      installBridge(() => Promise.reject(new Error("Command window|close not allowed by ACL")));
      makeWindowControls().close();
      vi.unstubAllGlobals();
      makeWindowControls().minimize();
      await settle();
      await settle();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off("unhandledRejection", unhandled);
    }
  });

  it("sends each button's command through the bridge from the title bar", () => {
    const bridge = installBridge(async () => null);
    const { getByLabelText } = render(<AppFrame name="Mirzu" role={1} controls={controlsFor(true)} status={[]} />);
    fireEvent.click(getByLabelText("Minimize"));
    fireEvent.click(getByLabelText("Maximize"));
    fireEvent.click(getByLabelText("Maximize"));
    fireEvent.click(getByLabelText("Close"));
    expect(bridge.mock.calls).toEqual([
      ["window|minimize", { label: "main" }],
      ["window|toggle_maximize", { label: "main" }],
      ["window|toggle_maximize", { label: "main" }],
      ["window|close", { label: "main" }],
    ]);
  });
});
