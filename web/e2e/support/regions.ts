import type { Page } from "playwright-core";

import type { Region } from "../../gallery/png";

// The regions a screen's picture is judged by: the title bar, the status bar and each frame of the
// desk, as the page lays them out.
export function screenRegions(page: Page): Promise<Region[]> {
  return page.evaluate(() => {
    const boxOf = (name: string, element: Element) => {
      const r = element.getBoundingClientRect();
      return {
        name,
        left: Math.floor(r.left),
        top: Math.floor(r.top),
        width: Math.ceil(r.width),
        height: Math.ceil(r.height),
      };
    };
    const found = [];
    const bar = document.querySelector(".ql-bar");
    if (bar) found.push(boxOf("title bar", bar));
    const status = document.querySelector(".ql-status");
    if (status) found.push(boxOf("status bar", status));
    document
      .querySelectorAll(".ql-win:not(.ql-hidden)")
      .forEach((frame, i) => found.push(boxOf(`frame ${i + 1}`, frame)));
    return found;
  });
}
