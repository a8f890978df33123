import type { ReactNode } from "react";

import type { Layout } from "../desk";
import { labelFor } from "./nav";

// The page layout's identity box and tree column are fixed; the gap sits only between
// frames, never around the desk's edge.
export const BOX_WIDTH = 236;
export const BOX_HEIGHT = 132;
export const HOME_SPLIT = 0.36;

export function homeLayout(homePane: ReactNode, tree: ReactNode): Layout {
  return (width, height, gap) => {
    const split = Math.round(width * HOME_SPLIT);
    return {
      id: { rect: [0, 0, split, height], kind: "home", node: homePane, label: "Home" },
      nav: { rect: [split + gap, 0, width - split - gap, height], kind: "tree", node: tree },
      main: { rect: null, kind: "none", node: null },
    };
  };
}

export function pageLayout(section: string, identityBox: ReactNode, tree: ReactNode, page: ReactNode): Layout {
  return (width, height, gap) => ({
    id: { rect: [0, 0, BOX_WIDTH, BOX_HEIGHT], kind: "small", node: identityBox },
    nav: {
      rect: [0, BOX_HEIGHT + gap, BOX_WIDTH, height - BOX_HEIGHT - gap],
      kind: "tree",
      node: tree,
    },
    main: {
      rect: [BOX_WIDTH + gap, 0, width - BOX_WIDTH - gap, height],
      kind: "page",
      key: section,
      node: page,
      label: labelFor(section),
    },
  });
}
