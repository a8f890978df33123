import type { ReactNode } from "react";

// [left, top, width, height] in CSS pixels from the desk's top-left corner.
export type Rect = readonly [left: number, top: number, width: number, height: number];

export interface FrameSpec {
  rect: Rect | null; // null hides the frame where it last stood
  kind: string; // never contains "|"
  key?: string;
  node: ReactNode;
  label?: string; // the frame's accessible name; a named frame is a region landmark
}

// Key order of the result is the frames' document (and stacking) order.
export type Layout = (width: number, height: number, gap: number) => Record<string, FrameSpec>;

export const DESK_GAP = 12;
