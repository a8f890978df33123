export { Desk } from "./Desk";
export { DESK_GAP, type FrameSpec, type Layout, type Rect } from "./types";
