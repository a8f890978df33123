import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeResizeObserver } from "../test-support/fakeResizeObserver";

// The root that main creates is never unmounted, and React can still run its effects (StrictMode's
// second pass) after the test has ended; so the fake ResizeObserver stays installed for the rest
// of this file, whose globals are its own.
afterEach(() => {
  cleanup();
});

describe("mounting", () => {
  it("renders the main view into the root element", async () => {
    installFakeResizeObserver();
    document.body.innerHTML = '<div id="root"></div>';
    await import("./main");
    await vi.waitFor(() => expect(document.querySelector("#root > .ql-app")).not.toBeNull());
    expect(document.querySelector("#root .ql-desk")).not.toBeNull();
  });
});
