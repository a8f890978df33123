// The shell classes on the application's own screens: frame sizes, the name, hover states, path bar.
import type { BrowserContext, Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { tokenColour } from "../gallery/probe";
import { useAppUnderTest } from "./support/browser";
import { holdClock } from "./support/clock";

const served = useAppUnderTest();

// With `holdTimers` the page's clock stops once the desk has settled, so a transition class that
// lasts 160 or 390 ms stays on for as long as a slow machine needs to look at it.
async function app(
  options: { width?: number; height?: number; fragment?: string; holdTimers?: boolean } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await served.browser.newContext({
    viewport: { width: options.width ?? 1100, height: options.height ?? 700 },
  });
  // The shell's presence flag, so the window buttons are drawn.
  await context.addInitScript(() => {
    Object.defineProperty(window, "__mirzuShell", { value: true });
    Object.defineProperty(window, "__mirzuPage", { value: Object.freeze({ windowLabel: "main" }) });
    Object.defineProperty(window, "__mirzuBridge", { value: Object.freeze({ invoke: () => Promise.resolve(null) }) });
  });
  const page = await context.newPage();
  if (options.holdTimers) await page.clock.install();
  await page.goto(`${served.url}${options.fragment ?? ""}`);
  await page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
  if (options.holdTimers) await holdClock(page);
  return { context, page };
}

const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;

describe("application frame", () => {
  it.each([
    [1100, 700, 1072, 608],
    [760, 480, 732, 388],
  ])("a %ix%i viewport gives a %ix%i desk between a 36px title bar and a 28px status bar", async (w, h, dw, dh) => {
    const { context, page } = await app({ width: w, height: h });
    const [bar, status, desk] = await Promise.all([
      box(page, ".ql-bar"),
      box(page, ".ql-status"),
      box(page, ".ql-desk"),
    ]);
    await context.close();
    expect(bar.height).toBe(36);
    expect(status.height).toBe(28);
    expect(desk).toEqual({ x: 14, y: 36 + 14, width: dw, height: dh });
  });

  it.each([
    [760, "34px"],
    [1100, "48.4px"],
    [1400, "56px"],
  ])("the large name is %ipx wide → %s", async (width, size) => {
    const { context, page } = await app({ width });
    const s = await page.evaluate(() => {
      const c = getComputedStyle(document.querySelector(".ql-name-big")!);
      return [c.fontSize, c.fontWeight, c.letterSpacing];
    });
    await context.close();
    expect(s[0]).toBe(size);
    expect(s[1]).toBe("300");
    expect(parseFloat(s[2]!)).toBeCloseTo(parseFloat(size) * 0.26, 2);
  });

  it("lets presses on the name through to the title bar", async () => {
    const { context, page } = await app();
    const name = await box(page, ".ql-appid");
    const hit = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x!, y!)?.className,
      [name.x + name.width / 2, name.y + name.height / 2],
    );
    await context.close();
    expect(hit).toBe("ql-bar");
  });

  it("sits the window buttons flush right and the status entries 22px apart, 14px from the edge", async () => {
    const { context, page } = await app();
    const close = await box(page, ".ql-wc .ql-close");
    const entries = await page.evaluate(() =>
      [...document.querySelectorAll(".ql-status > span:not(.ql-space)")].map((e) => e.getBoundingClientRect().toJSON()),
    );
    await context.close();
    expect(close.x + close.width).toBe(1100);
    expect([close.width, close.height]).toEqual([40, 36]);
    expect(entries).toHaveLength(3);
    expect(1100 - entries[2]!.right).toBeCloseTo(14, 1);
    expect(entries[1]!.left - entries[0]!.right).toBeCloseTo(22, 1);
    expect(entries[2]!.left - entries[1]!.right).toBeCloseTo(22, 1);
  });

  it.each([
    ["Minimize", "--hover", "--text"],
    ["Maximize", "--hover", "--text"],
    ["Close", "--accent", "--accent-text"],
  ])("the %s button on hover: fill %s, glyph %s", async (label, fill, glyph) => {
    const { context, page } = await app();
    const button = page.locator(`.ql-wc button[aria-label="${label}"]`);
    const before = await button.evaluate((b) => getComputedStyle(b).backgroundColor);
    await button.hover();
    const s = await button.evaluate((b) => [getComputedStyle(b).backgroundColor, getComputedStyle(b).color]);
    const want = [await tokenColour(page, fill), await tokenColour(page, glyph)];
    await context.close();
    expect(before).toBe("rgba(0, 0, 0, 0)");
    expect(s).toEqual(want);
  });
});

describe("tree and frames", () => {
  it("keeps the selected colours under the pointer and gives other items the hover fill", async () => {
    const { context, page } = await app({ fragment: "#inbox" });
    const colours = async (name: string) => {
      const item = page.getByRole("button", { name, exact: true });
      await item.hover();
      return item.evaluate((b) => [getComputedStyle(b).backgroundColor, getComputedStyle(b).color]);
    };
    const selected = await colours("Inbox");
    const other = await colours("Cloud");
    const want = {
      on: [await tokenColour(page, "--on"), await tokenColour(page, "--on-text")],
      hover: [await tokenColour(page, "--hover"), await tokenColour(page, "--text")],
    };
    await context.close();
    expect(selected).toEqual(want.on);
    expect(other).toEqual(want.hover);
  });

  it("hides the home layout's page frame: transparent, and the pointer goes through it", async () => {
    const { context, page } = await app();
    const frame = page.locator(".ql-win").nth(2);
    const s = await frame.evaluate((f) => [
      f.className,
      getComputedStyle(f).opacity,
      getComputedStyle(f).pointerEvents,
    ]);
    await context.close();
    expect(s).toEqual(["ql-win framed ql-hidden", "0", "none"]);
  });

  it("marks a recalibrating frame's border with the accent while its marks stay --line", async () => {
    const { context, page } = await app({ fragment: "#cloud", holdTimers: true });
    await page.getByRole("button", { name: "Inbox", exact: true }).click({ force: true });
    const frame = page.locator(".ql-win.ql-recal");
    await frame.waitFor();
    // the border colour eases in over .2s; read the target colour from the cascade
    const s = await frame.evaluate((f) => {
      f.style.transition = "none";
      return [getComputedStyle(f).borderTopColor, getComputedStyle(f, "::before").backgroundColor];
    });
    const want = [await tokenColour(page, "--accent"), await tokenColour(page, "--line")];
    await context.close();
    expect(s).toEqual(want);
  });

  it("slides the old content of a swapping frame 14px right as it fades", async () => {
    const { context, page } = await app({ holdTimers: true });
    await page.getByRole("button", { name: "Timers", exact: true }).click({ force: true });
    const body = page.locator(".ql-win.ql-swap > .ql-body").first();
    await body.waitFor();
    const s = await body.evaluate((b) => {
      b.style.transition = "none";
      return [getComputedStyle(b).opacity, getComputedStyle(b).transform];
    });
    await context.close();
    expect(s).toEqual(["0", "matrix(1, 0, 0, 1, 14, 0)"]);
  });
});

describe("path bar", () => {
  it("cuts a long path with an ellipsis and keeps the home button whole at the right", async () => {
    const { context, page } = await app({ width: 760, fragment: "#settings" });
    await page.evaluate(() => {
      document.querySelector(".ql-path > span")!.textContent = "Mirzu/" + "a-very-long-segment/".repeat(20);
    });
    const s = await page.evaluate(() => {
      const bar = document.querySelector(".ql-path")!.getBoundingClientRect();
      const span = document.querySelector<HTMLElement>(".ql-path > span")!;
      const button = document.querySelector(".ql-path button")!.getBoundingClientRect();
      return {
        overflow: span.scrollWidth > span.clientWidth,
        ellipsis: getComputedStyle(span).textOverflow,
        buttonInside: button.right <= bar.right - 8 && button.left > bar.left,
        buttonWidth: button.width,
      };
    });
    await context.close();
    expect(s).toMatchObject({ overflow: true, ellipsis: "ellipsis", buttonInside: true });
    expect(s.buttonWidth).toBeGreaterThan(12);
  });

  it("stays at the top of the frame while the page scrolls", async () => {
    const { context, page } = await app({ fragment: "#settings" });
    const s = await page.evaluate(() => {
      const body = document.querySelector<HTMLElement>(".ql-win:nth-child(3) > .ql-body")!;
      body.querySelector(".page")!.append(Object.assign(document.createElement("div"), { style: "height:3000px" }));
      body.scrollTop = 800;
      return [
        body.scrollTop,
        document.querySelector(".ql-path")!.getBoundingClientRect().top - body.getBoundingClientRect().top,
      ];
    });
    await context.close();
    expect(s).toEqual([800, 0]);
  });
});

describe("theme switch", () => {
  it.each([
    [null, "2px"],
    ["dark", "20px"],
  ])("with data-theme %s the knob stands at left %s inside a 34 × 16 track", async (theme, left) => {
    const { context, page } = await app();
    const s = await page.evaluate((t) => {
      if (t) document.documentElement.setAttribute("data-theme", t);
      // the knob slides over .35s; jump to where it comes to rest
      document.getAnimations().forEach((a) => a.finish());
      const knob = document.querySelector(".ql-knob")!;
      return [
        getComputedStyle(knob, "::after").left,
        knob.getBoundingClientRect().width,
        knob.getBoundingClientRect().height,
      ];
    }, theme);
    await context.close();
    expect(s).toEqual([left, 34, 16]);
  });
});
