export { AppFrame, type AppFrameProps } from "./AppFrame";
export type { StatusEntry } from "./types";
