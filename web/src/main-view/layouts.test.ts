import { describe, expect, it } from "vitest";

import { DESK_GAP } from "../desk";
import { homeLayout, pageLayout } from "./layouts";

const rects = (result: Record<string, { rect: unknown }>) =>
  Object.fromEntries(Object.entries(result).map(([slot, spec]) => [slot, spec.rect]));

describe("home layout", () => {
  const layout = homeLayout("home pane", "tree");

  it("splits a 1072 by 608 desk at 36 %", () => {
    const result = layout(1072, 608, DESK_GAP);
    expect(Object.keys(result)).toEqual(["id", "nav", "main"]);
    expect(rects(result)).toEqual({ id: [0, 0, 386, 608], nav: [398, 0, 674, 608], main: null });
  });

  it.each([
    // width, S, tree left, tree width
    [732, 264, 276, 456],
    [1072, 386, 398, 674],
    [1000, 360, 372, 628],
    [1, 0, 12, -11],
  ])("for width %i splits at %i with the tree at %i, %i wide", (width, split, left, treeWidth) => {
    const result = layout(width, 388, DESK_GAP);
    expect(result.id!.rect).toEqual([0, 0, split, 388]);
    expect(result.nav!.rect).toEqual([left, 0, treeWidth, 388]);
  });

  it("gives each slot its kind and content", () => {
    const result = layout(1072, 608, DESK_GAP);
    expect(result.id).toMatchObject({ kind: "home", node: "home pane", label: "Home" });
    expect(result.nav).toMatchObject({ kind: "tree", node: "tree" });
    expect(result.main).toEqual({ rect: null, kind: "none", node: null });
    expect(result.id!.key).toBeUndefined();
    expect(result.nav!.key).toBeUndefined();
  });
});

describe("page layout", () => {
  const layout = pageLayout("inbox", "box", "tree", "page");

  it("places the box, the tree column and the page on a 1072 by 608 desk", () => {
    const result = layout(1072, 608, DESK_GAP);
    expect(Object.keys(result)).toEqual(["id", "nav", "main"]);
    expect(rects(result)).toEqual({
      id: [0, 0, 236, 132],
      nav: [0, 144, 236, 464],
      main: [248, 0, 824, 608],
    });
  });

  it("keeps the box and column fixed on a small desk", () => {
    expect(rects(layout(732, 388, DESK_GAP))).toEqual({
      id: [0, 0, 236, 132],
      nav: [0, 144, 236, 244],
      main: [248, 0, 484, 388],
    });
  });

  it("keys the page by its section, names it by the section's label and keeps the tree's identity", () => {
    const result = layout(1072, 608, DESK_GAP);
    expect(result.id).toMatchObject({ kind: "small", node: "box" });
    expect(result.nav).toMatchObject({ kind: "tree", node: "tree" });
    expect(result.nav!.key).toBeUndefined();
    expect(result.main).toMatchObject({ kind: "page", key: "inbox", node: "page", label: "Inbox" });
    expect([result.id!.label, result.nav!.label]).toEqual([undefined, undefined]);
  });
});
