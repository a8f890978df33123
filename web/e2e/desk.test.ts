import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";

import { openPage, useAppUnderTest } from "./support/browser";
import { deskFrames, mounted } from "./support/probes";

const app = useAppUnderTest();

const deskSize = (page: Page) =>
  page.evaluate(() => {
    const desk = document.querySelector<HTMLElement>(".ql-desk")!;
    return [desk.clientWidth, desk.clientHeight];
  });
const still = (page: Page) => page.evaluate(() => document.querySelector(".ql-desk")!.classList.contains("ql-still"));

describe("the desk in the window", () => {
  it.each([
    [1100, 700, [1072, 608], [[0, 0, 386, 608], [398, 0, 674, 608]]],
    [760, 480, [732, 388], [[0, 0, 264, 388], [276, 0, 456, 388]]],
  ])("a %i by %i viewport gives the desk %j and the home split", async (width, height, size, home) => {
    const { context, page } = await openPage(app.browser, app.url, { width, height, reducedMotion: "reduce" });
    try {
      await mounted(page);
      expect(await deskSize(page)).toEqual(size);
      expect((await deskFrames(page)).slice(0, 2).map((frame) => frame.rect)).toEqual(home);
    } finally {
      await context.close();
    }
  });

  it("keeps every frame element through 50 resizes, still until 80 ms after the last", async () => {
    const { context, page } = await openPage(app.browser, `${app.url}#cloud`);
    try {
      await mounted(page);
      await page.waitForFunction(() => !document.querySelector(".ql-desk")!.classList.contains("ql-still"));
      await page.evaluate(() => {
        const counts = { added: 0, removed: 0 };
        (globalThis as { __frameChurn?: typeof counts }).__frameChurn = counts;
        new MutationObserver((records) => {
          for (const record of records) {
            counts.added += [...record.addedNodes].filter((n) => n instanceof HTMLElement && n.tagName === "SECTION").length;
            counts.removed += [...record.removedNodes].filter((n) => n instanceof HTMLElement && n.tagName === "SECTION").length;
          }
        }).observe(document.querySelector(".ql-desk")!, { childList: true });
      });
      const stillDuring: boolean[] = [];
      for (let step = 0; step < 50; step++) {
        await page.setViewportSize({ width: 900 + (step % 10) * 23, height: 600 + (step % 7) * 11 });
        if (step % 10 === 9) stillDuring.push(await still(page));
      }
      await page.setViewportSize({ width: 1100, height: 700 });
      await page.waitForFunction(() => document.querySelector<HTMLElement>(".ql-desk")!.clientWidth === 1072);
      expect(stillDuring.every(Boolean)).toBe(true);
      await page.waitForFunction(() => !document.querySelector(".ql-desk")!.classList.contains("ql-still"));

      expect(await page.evaluate(() => (globalThis as { __frameChurn?: unknown }).__frameChurn)).toEqual({
        added: 0,
        removed: 0,
      });
      expect((await deskFrames(page)).map((frame) => frame.rect)).toEqual([
        [0, 0, 236, 132],
        [0, 144, 236, 464],
        [248, 0, 824, 608],
      ]);
    } finally {
      await context.close();
    }
  });

  it("learns its size from the resize observer alone: no window resize listener, no polling", async () => {
    const { context, page } = await openPage(app.browser, app.url, {
      setup: (p) =>
        p.addInitScript(() => {
          const calls: string[] = [];
          (globalThis as { __sizeWatch?: string[] }).__sizeWatch = calls;
          const listen = window.addEventListener.bind(window);
          window.addEventListener = ((type: string, ...rest: [EventListenerOrEventListenerObject, unknown?]) => {
            if (type === "resize") calls.push("resize listener");
            return listen(type, ...(rest as [EventListenerOrEventListenerObject]));
          }) as typeof window.addEventListener;
          const interval = window.setInterval.bind(window);
          window.setInterval = ((...args: Parameters<typeof setInterval>) => {
            calls.push("interval");
            return interval(...args);
          }) as typeof window.setInterval;
        }),
    });
    try {
      await mounted(page);
      await page.setViewportSize({ width: 1000, height: 650 });
      await page.waitForFunction(() => document.querySelector<HTMLElement>(".ql-desk")!.clientWidth === 972);
      // The observer's notification, and the rendering it causes, may still be on their way.
      await expect.poll(async () => (await deskFrames(page))[0]!.rect).toEqual([0, 0, 350, 558]);
      expect(await page.evaluate(() => (globalThis as { __sizeWatch?: string[] }).__sizeWatch)).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
