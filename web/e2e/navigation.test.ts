import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";

import { openPage, useAppUnderTest } from "./support/browser";
import { deskFrames, drawnAndReported, mounted } from "./support/probes";
import { holdClock } from "./support/clock";

const app = useAppUnderTest();

const HOME = [
  [0, 0, 386, 608],
  [398, 0, 674, 608],
];
const PAGE = [
  [0, 0, 236, 132],
  [0, 144, 236, 464],
  [248, 0, 824, 608],
];

// Every class value any frame has carried since the document started.
async function recordFrameClasses(page: Page) {
  await page.addInitScript(() => {
    const seen = new Set<string>();
    (globalThis as { __frameClasses?: Set<string> }).__frameClasses = seen;
    new MutationObserver((records) => {
      for (const record of records) {
        const nodes = record.type === "attributes" ? [record.target] : [...record.addedNodes];
        for (const node of nodes) {
          if (node instanceof HTMLElement && node.classList.contains("ql-win")) seen.add(node.className);
        }
      }
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
  });
  return () => page.evaluate(() => [...((globalThis as { __frameClasses?: Set<string> }).__frameClasses ?? [])]);
}

const frameClasses = async (page: Page) => (await deskFrames(page)).map((frame) => frame.className);
const highlighted = (page: Page) =>
  page.evaluate(() => [...document.querySelectorAll(".ql-ti.ql-on")].map((item) => item.textContent));
const text = (page: Page, selector: string) =>
  page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);

const inlineRect = (page: Page, index: number) =>
  page.evaluate((i) => {
    const { left, top, width, height } = document.querySelectorAll<HTMLElement>(".ql-desk > section")[i]!.style;
    return [left, top, width, height];
  }, index);

// Presses a button by its text the way a user would, without waiting on moving frames.
async function press(page: Page, label: string) {
  await page.getByRole("button", { name: label, exact: true }).click({ force: true });
}

describe("the fragment", () => {
  it("#inbox opens Inbox with its entry highlighted and no transition at all", async () => {
    let classes!: () => Promise<string[]>;
    const { context, page } = await openPage(app.browser, `${app.url}#inbox`, {
      reducedMotion: "reduce",
      setup: async (p) => {
        classes = await recordFrameClasses(p);
      },
    });
    try {
      await mounted(page);
      // The desk's first measures are over (it is no longer still) and drawn: a transition that
      // a late re-layout would start has started by now.
      await page.locator(".ql-desk:not(.ql-still)").waitFor();
      await drawnAndReported(page);
      expect((await deskFrames(page)).map((frame) => frame.rect)).toEqual(PAGE);
      expect(await highlighted(page)).toEqual(["Inbox"]);
      expect(await text(page, ".page h1")).toBe("Inbox");
      expect(await text(page, ".ql-path span")).toBe("Mirzu/inbox");
      expect((await classes()).filter((c) => /ql-(swap|recal)/.test(c))).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it.each(["#Inbox", "#inbox%20", "#nowhere", "#", ""])("%j opens home", async (hash) => {
    const { context, page } = await openPage(app.browser, `${app.url}${hash}`, { reducedMotion: "reduce" });
    try {
      await mounted(page);
      const frames = await deskFrames(page);
      expect(frames.slice(0, 2).map((frame) => frame.rect)).toEqual(HOME);
      expect(frames[2]!.className).toContain("ql-hidden");
      expect(await highlighted(page)).toEqual([]);
      expect(await text(page, ".ql-home .ql-crumb")).toBe("\u2302 Mirzu \u00B7 home");
    } finally {
      await context.close();
    }
  });
});

describe("the frames", () => {
  it("stand at the layouts' rectangles in both layouts", async () => {
    const { context, page } = await openPage(app.browser, app.url, { reducedMotion: "reduce" });
    try {
      await mounted(page);
      let frames = await deskFrames(page);
      expect(frames.slice(0, 2).map((frame) => frame.rect)).toEqual(HOME);
      // Never placed yet: at the corner with no size (its border alone shows in the box).
      expect(await inlineRect(page, 2)).toEqual(["0px", "0px", "0px", "0px"]);
      expect(frames[2]!.rect.slice(0, 2)).toEqual([0, 0]);

      await press(page, "Cloud");
      frames = await deskFrames(page);
      expect(frames.map((frame) => frame.rect)).toEqual(PAGE);

      await press(page, "\u2190 Home");
      frames = await deskFrames(page);
      expect(frames.slice(0, 2).map((frame) => frame.rect)).toEqual(HOME);
      // hidden where it stood, not collapsed
      expect(frames[2]!.rect).toEqual(PAGE[2]);
      expect(frames[2]!.className).toContain("ql-hidden");
    } finally {
      await context.close();
    }
  });

  it("play Timers, Inbox and Home with the right classes at the right times", async () => {
    // Reduced motion makes the frames jump: with the page clock paused a forced click cannot wait
    // for a gliding button to come to rest, and could land where the button no longer is.
    const { context, page } = await openPage(app.browser, app.url, {
      reducedMotion: "reduce",
      setup: (p) => p.clock.install(),
    });
    try {
      await mounted(page);
      await holdClock(page);
      expect(await page.evaluate(() => document.querySelector(".ql-desk")!.className)).toBe("ql-desk");

      await press(page, "Timers");
      expect(await frameClasses(page)).toEqual(["ql-win framed ql-swap", "ql-win framed", "ql-win framed ql-swap"]);
      expect(await highlighted(page)).toEqual(["Timers"]);
      expect(await text(page, ".ql-desk > section:first-child h1")).toBe("Mirzu");
      expect(await page.locator(".ql-home").count()).toBe(1);
      await page.clock.runFor(389);
      expect(await frameClasses(page)).toEqual(["ql-win framed ql-swap", "ql-win framed", "ql-win framed ql-swap"]);
      await page.clock.runFor(1);
      expect(await frameClasses(page)).toEqual(["ql-win framed", "ql-win framed", "ql-win framed"]);
      expect(await page.locator(".ql-home").count()).toBe(0);
      expect(await text(page, ".page h1")).toBe("Timers");

      await press(page, "Inbox");
      expect(await frameClasses(page)).toEqual(["ql-win framed", "ql-win framed", "ql-win framed ql-recal"]);
      expect(await text(page, ".page h1")).toBe("Inbox");
      expect(await highlighted(page)).toEqual(["Inbox"]);
      await page.clock.runFor(159);
      expect((await frameClasses(page))[2]).toBe("ql-win framed ql-recal");
      await page.clock.runFor(1);
      expect((await frameClasses(page))[2]).toBe("ql-win framed");

      await press(page, "\u2190 Home");
      expect(await frameClasses(page)).toEqual([
        "ql-win framed ql-swap",
        "ql-win framed",
        "ql-win framed ql-swap ql-hidden",
      ]);
      expect(await highlighted(page)).toEqual([]);
      await page.clock.runFor(390);
      expect(await frameClasses(page)).toEqual(["ql-win framed", "ql-win framed", "ql-win framed ql-hidden"]);
      expect(await page.locator(".ql-home").count()).toBe(1);
      expect(await page.locator(".page").count()).toBe(0);
      expect(await page.title()).toBe("Mirzu");
      expect(new URL(page.url()).hash).toBe("");
    } finally {
      await context.close();
    }
  });

  it("change nothing when the highlighted entry is pressed again", async () => {
    const { context, page } = await openPage(app.browser, `${app.url}#problems`, {
      setup: (p) => p.clock.install(),
    });
    try {
      await mounted(page);
      await holdClock(page);
      const before = await page.evaluate(() => document.querySelector(".ql-desk")!.innerHTML);
      await press(page, "Problems");
      await page.clock.runFor(10);
      expect(await page.evaluate(() => document.querySelector(".ql-desk")!.innerHTML)).toBe(before);
    } finally {
      await context.close();
    }
  });
});
