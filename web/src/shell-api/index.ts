export { invoke } from "./invoke";
export { windowControls, type WindowControls } from "./window-controls";
