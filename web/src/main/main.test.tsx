import { act, cleanup, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeResizeObserver } from "../test-support/fakeResizeObserver";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("mounting", () => {
  it("renders the main view into the root element", async () => {
    installFakeResizeObserver();
    const load = vi.fn(() => Promise.resolve([]));
    Object.defineProperty(document, "fonts", { value: { load }, configurable: true });
    document.body.innerHTML = '<div id="root"></div>';
    // The module makes its own root, which cleanup() does not know: act() lets React finish all
    // the work of the first render (the strict mode's second run of the effects included) before
    // the test ends and the fake ResizeObserver goes away.
    await act(() => import("./main"));
    expect(document.querySelector("#root > .ql-app")).not.toBeNull();
    expect(document.querySelector("#root .ql-desk")).not.toBeNull();
    // After the first frame, the faces of the other screens are asked for.
    expect(load).not.toHaveBeenCalled();
    await waitFor(() =>
      expect(load).toHaveBeenCalledWith('500 34px "Newsreader Variable"', expect.stringContaining("Timers")),
    );
  });
});
