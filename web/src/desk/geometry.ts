import type { CSSProperties } from "react";

import type { Rect } from "./types";

export const NO_RECT: Rect = [0, 0, 0, 0];

export function sameRect(a: Rect, b: Rect): boolean {
  return a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3];
}

// A layout squeezed below its fixed parts may give negative sizes: draw those as 0.
// Left and top pass through as they are.
export function rectStyle([left, top, width, height]: Rect): CSSProperties {
  return { left, top, width: Math.max(0, width), height: Math.max(0, height) };
}
