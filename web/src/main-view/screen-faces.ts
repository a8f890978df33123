import { NAV_GROUPS } from "./nav";

// The faces that the fixed texts of screens other than the first one draw with, each with the
// text it must cover: the section titles, in the display face at the page title's weight. Loading
// them ahead through the sheet's own rules fetches exactly the subsets those texts need and no other.
export const SCREEN_FACES: readonly (readonly [font: string, text: string])[] = [
  ['500 34px "Newsreader Variable"', NAV_GROUPS.flatMap((group) => group.items.map((item) => item.label)).join(" ")],
];

// Loads (and so decodes) those faces, so no screen ever draws a fallback face first. A face that
// fails stays unreported: its text keeps the next family of the stack, as it would anyway.
export function loadScreenFaces(fonts: Pick<FontFaceSet, "load">, faces = SCREEN_FACES): Promise<void> {
  return Promise.all(faces.map(([font, text]) => fonts.load(font, text).catch(() => []))).then(() => {});
}

// Right after the first frame is drawn, once the page is idle: the first screen's own faces come
// first, and the work is out of the way of the first frame.
export function whenIdleAfterFirstFrame(run: () => void, view: Window = window): void {
  view.requestAnimationFrame(() => {
    // The frame callback runs before the paint; the next task comes after it.
    view.setTimeout(() => {
      if (typeof view.requestIdleCallback === "function") view.requestIdleCallback(() => run(), { timeout: 500 });
      else run();
    }, 0);
  });
}
