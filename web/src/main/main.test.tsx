import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeResizeObserver } from "../test-support/fakeResizeObserver";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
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
