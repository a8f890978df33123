import { describe, expect, it, vi } from "vitest";

import { loadScreenFaces, SCREEN_FACES, whenIdleAfterFirstFrame } from "./screen-faces";

describe("the faces of the other screens", () => {
  it("ask for the display face with every section title's text", () => {
    expect(SCREEN_FACES).toEqual([['500 34px "Newsreader Variable"', "Cloud Timers Inbox Problems Settings"]]);
  });

  it("are all loaded, and one that fails keeps the others", async () => {
    const load = vi.fn((font: string) =>
      font.includes("Bad") ? Promise.reject(new Error("no")) : Promise.resolve([]),
    );
    await expect(
      loadScreenFaces({ load }, [
        ["1px Bad", "a"],
        ["1px Good", "b"],
      ]),
    ).resolves.toBeUndefined();
    expect(load.mock.calls).toEqual([
      ["1px Bad", "a"],
      ["1px Good", "b"],
    ]);
  });
});

describe("the moment they load", () => {
  // A window whose frame, task and idle callbacks run only when the test says so.
  function fakeView(withIdle: boolean) {
    const queues = { frame: [] as (() => void)[], task: [] as (() => void)[], idle: [] as (() => void)[] };
    const view = {
      requestAnimationFrame: (f: () => void) => queues.frame.push(f),
      setTimeout: (f: () => void) => queues.task.push(f),
      ...(withIdle ? { requestIdleCallback: (f: () => void) => queues.idle.push(f) } : {}),
    } as unknown as Window;
    const flush = (name: keyof typeof queues) => queues[name].splice(0).forEach((f) => f());
    return { view, flush };
  }

  it("is after the first frame, then at idle", () => {
    const { view, flush } = fakeView(true);
    const run = vi.fn();
    whenIdleAfterFirstFrame(run, view);
    flush("task");
    flush("idle");
    expect(run).not.toHaveBeenCalled();
    flush("frame");
    flush("idle");
    expect(run).not.toHaveBeenCalled();
    flush("task");
    expect(run).not.toHaveBeenCalled();
    flush("idle");
    expect(run).toHaveBeenCalledTimes(1);
  });

  it("is the task after the frame where the engine has no idle callback", () => {
    const { view, flush } = fakeView(false);
    const run = vi.fn();
    whenIdleAfterFirstFrame(run, view);
    flush("frame");
    expect(run).not.toHaveBeenCalled();
    flush("task");
    expect(run).toHaveBeenCalledTimes(1);
  });
});
