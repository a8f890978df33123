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

describe("the desk in the window", () => {
  it.each([
    [
      1100,
      700,
      [1072, 608],
      [
        [0, 0, 386, 608],
        [398, 0, 674, 608],
      ],
    ],
    [
      760,
      480,
      [732, 388],
      [
        [0, 0, 264, 388],
        [276, 0, 456, 388],
      ],
    ],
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
        const desk = document.querySelector<HTMLElement>(".ql-desk")!;
        const log = { added: 0, removed: 0, sizeChanges: [] as number[], stillEnds: [] as number[] };
        (globalThis as { __deskLog?: typeof log }).__deskLog = log;
        new MutationObserver((records) => {
          for (const record of records) {
            if (record.type === "attributes") {
              const wasStill = (record.oldValue ?? "").split(" ").includes("ql-still");
              if (wasStill && !desk.classList.contains("ql-still")) log.stillEnds.push(performance.now());
              continue;
            }
            log.added += [...record.addedNodes].filter(
              (n) => n instanceof HTMLElement && n.tagName === "SECTION",
            ).length;
            log.removed += [...record.removedNodes].filter(
              (n) => n instanceof HTMLElement && n.tagName === "SECTION",
            ).length;
          }
        }).observe(desk, { childList: true, attributes: true, attributeFilter: ["class"], attributeOldValue: true });
        // A second observer of the same element sees the same size changes as the desk's own. Its
        // first notice only reports the size it found: the desk may still be in the still state of
        // its own first measure, which began earlier, so only real changes are logged.
        let lastSize = `${desk.clientWidth}x${desk.clientHeight}`;
        new ResizeObserver(() => {
          const size = `${desk.clientWidth}x${desk.clientHeight}`;
          if (size === lastSize) return;
          lastSize = size;
          log.sizeChanges.push(performance.now());
        }).observe(desk);
      });
      for (let step = 0; step < 50; step++) {
        await page.setViewportSize({ width: 900 + (step % 10) * 23, height: 600 + (step % 7) * 11 });
      }
      await page.setViewportSize({ width: 1100, height: 700 });
      await page.waitForFunction(() => document.querySelector<HTMLElement>(".ql-desk")!.clientWidth === 1072);
      await page.waitForFunction(() => !document.querySelector(".ql-desk")!.classList.contains("ql-still"));

      // However slowly the resizes come, the desk only lets go of its still state 80 ms after the
      // latest size change, and it does so once more after the last one.
      const log = await page.evaluate(
        () => (globalThis as { __deskLog?: { sizeChanges: number[]; stillEnds: number[] } }).__deskLog!,
      );
      expect(log.sizeChanges.length).toBeGreaterThan(1);
      for (const end of log.stillEnds) {
        const changesBefore = log.sizeChanges.filter((change) => change <= end);
        if (changesBefore.length === 0) continue;
        expect(end - Math.max(...changesBefore)).toBeGreaterThanOrEqual(75);
      }
      expect(Math.max(...log.stillEnds)).toBeGreaterThan(Math.max(...log.sizeChanges));

      expect(
        await page.evaluate(() => {
          const { added, removed } = (globalThis as { __deskLog?: { added: number; removed: number } }).__deskLog!;
          return { added, removed };
        }),
      ).toEqual({ added: 0, removed: 0 });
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
