import { describe, expect, it } from "vitest";

import { rectStyle } from "./geometry";
import { identityOf, kindOf, transitionFor } from "./identity";

describe("frame identity", () => {
  it.each([
    [{ kind: "page", key: "cloud" }, "page|cloud"],
    [{ kind: "tree" }, "tree|"],
    [{ kind: "tree", key: "" }, "tree|"],
    [{ kind: "page", key: "a|b" }, "page|a|b"],
  ])("%o has identity %s", (spec, expected) => {
    expect(identityOf(spec)).toBe(expected);
  });

  it("takes the kind from the text before the first bar", () => {
    expect(kindOf("page|a|b")).toBe("page");
    expect(kindOf("tree|")).toBe("tree");
  });

  it.each([
    ["tree|", "tree|", "keep"],
    ["page|cloud", "page|cloud", "keep"],
    ["page|cloud", "page|inbox", "recal"],
    ["page|cloud", "page|", "recal"],
    ["home|", "small|", "swap"],
    ["none|", "page|cloud", "swap"],
    // a key that looks like a kind must not fool the comparison
    ["page|small", "small|page", "swap"],
  ] as const)("from %s to %s is %s", (shown, next, expected) => {
    expect(transitionFor(shown, next)).toBe(expected);
  });
});

describe("frame geometry", () => {
  it.each([
    [[10, 20, 30, 40], { left: 10, top: 20, width: 30, height: 40 }],
    [[-5, -6, -20, -1], { left: -5, top: -6, width: 0, height: 0 }],
    [[0, 0, 0, 0], { left: 0, top: 0, width: 0, height: 0 }],
  ] as const)("%o is drawn as %o", (rect, style) => {
    expect(rectStyle(rect)).toEqual(style);
  });
});
