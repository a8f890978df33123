// Tells the shell's first-frame count that the first screen stands as it will stay: the window then
// shows one frame after that screen is drawn, rather than after frames that prove it keeps still.
// Only the page knows when that is; the attribute carries nothing else, and the shell reads it
// where no page script can answer for it.
export const FIRST_SCREEN_ATTRIBUTE = "data-first-screen";

export function settleFirstScreen(root: Element = document.documentElement): void {
  root.setAttribute(FIRST_SCREEN_ATTRIBUTE, "settled");
}
