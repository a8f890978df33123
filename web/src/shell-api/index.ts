export { FIRST_SCREEN_ATTRIBUTE, settleFirstScreen } from "./first-screen";
export { invoke } from "./invoke";
export { windowControls, type WindowControls } from "./window-controls";
export {
  useMaximized,
  watchWindowState,
  WINDOW_STATE_EVENT,
  windowState,
  type WindowStateSource,
} from "./window-state";
