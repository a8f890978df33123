// The whole page from the keyboard: Tab order, opening a section and going home with Enter, the
// theme with Space, where focus lands after each change of screen, and a focus ring that shows.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { decodePng } from "../gallery/png";
import { openPage, useAppUnderTest } from "./support/browser";
import { actAsShell, focused, rootTheme } from "./support/probes";
import { holdClock } from "./support/clock";

const app = useAppUnderTest();

// The page with its timers held once the desk has settled: a swap stays pending until the test
// runs the clock on, however slow the machine.
async function heldPage(fragment = "", theme: "paper" | "dark" = "paper") {
  const opened = await openPage(app.browser, `${app.url}${fragment}`, {
    setup: async (page) => {
      await actAsShell(page);
      await page.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme);
      await page.clock.install();
    },
  });
  await opened.page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
  await holdClock(opened.page);
  return opened;
}

// Presses Tab (or Shift+Tab) `count` times and lists what took focus after each press.
async function walk(page: Page, count: number, key = "Tab"): Promise<string[]> {
  const seen: string[] = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

const BAR = ["button Minimize", "button Maximize", "button Close"];
const TREE = ["button Cloud", "button Timers", "button Inbox", "button Problems", "button Settings"];
const SWAP_MS = 390;

describe("keyboard use", () => {
  it("tabs through home and a section in order, opens with Enter, goes home with Enter, toggles with Space", async () => {
    const { context, page } = await heldPage();
    try {
      // Home: the bar, the switch, the tree; then round to the bar, with no stop on the document,
      // and back the other way.
      expect(await walk(page, 11)).toEqual([...BAR, "button Theme", ...TREE, BAR[0], BAR[1]]);
      expect(await walk(page, 2, "Shift+Tab")).toEqual([BAR[0], TREE[4]]);
      await page.getByRole("button", { name: "Cloud", exact: true }).focus();
      expect(await walk(page, 1, "Shift+Tab")).toEqual(["button Theme"]);
      await page.getByRole("button", { name: "Minimize", exact: true }).focus();

      // Enter on Timers: focus stays on the entry while the id frame swaps; its outgoing
      // content and the incoming page are out of reach until the swap completes.
      await walk(page, 5);
      expect(await focused(page)).toBe("button Timers");
      await page.keyboard.press("Enter");
      expect(await focused(page)).toBe("button Timers");
      expect(await walk(page, 4)).toEqual(["button Inbox", "button Problems", "button Settings", BAR[0]]);
      await page.clock.runFor(SWAP_MS);
      await page.getByRole("button", { name: "Timers", exact: true }).focus();
      expect(await walk(page, 5)).toEqual([
        "button Inbox",
        "button Problems",
        "button Settings",
        "button Home",
        BAR[0],
      ]);
      expect(await walk(page, 11, "Shift+Tab")).toEqual([
        "button Home",
        "button Settings",
        "button Problems",
        "button Inbox",
        "button Timers",
        "button Cloud",
        "button Theme",
        "button \u2190 Home",
        ...[...BAR].reverse(),
      ]);

      // Enter on the path bar's home button: focus goes to the entry of the section left, and
      // stays out of the frames that fade out.
      await walk(page, 10);
      expect(await focused(page)).toBe("button Home");
      await page.keyboard.press("Enter");
      expect(await focused(page)).toBe("button Timers");
      expect(await walk(page, 4, "Shift+Tab")).toEqual(["button Cloud", ...[...BAR].reverse()]);
      await page.clock.runFor(SWAP_MS);
      expect(await focused(page)).toBe(BAR[0]);
      expect(await walk(page, 4)).toEqual([BAR[1], BAR[2], "button Theme", "button Cloud"]);

      // Space on the switch flips the theme and leaves focus on it.
      await page.keyboard.press("Shift+Tab");
      expect(await focused(page)).toBe("button Theme");
      await page.keyboard.press("Space");
      expect(await rootTheme(page)).toBe("dark");
      expect(await focused(page)).toBe("button Theme");
    } finally {
      await context.close();
    }
  });

  it("goes home from the identity box's crumb with focus on the section's entry", async () => {
    const { context, page } = await heldPage("#inbox");
    try {
      expect(await walk(page, 4)).toEqual([...BAR, "button \u2190 Home"]);
      await page.keyboard.press("Enter");
      expect(await focused(page)).toBe("button Inbox");
      await page.clock.runFor(SWAP_MS);
      expect(await focused(page)).toBe("button Inbox");
      expect(await page.locator(".ql-home").count()).toBe(1);
    } finally {
      await context.close();
    }
  });
});

// A control's picture with keyboard focus and without, `margin` pixels around its box.
async function withAndWithoutFocus(page: Page, name: string, margin: number) {
  const control = page.getByRole("button", { name, exact: true });
  const box = (await control.boundingBox())!;
  const clip = {
    x: box.x - margin,
    y: Math.max(0, box.y - margin),
    width: box.width + 2 * margin,
    height: box.height + 2 * margin,
  };
  // Keyboard focus, so :focus-visible applies: Tab from the element just before it.
  await control.evaluate((element) => {
    const all = [...document.querySelectorAll<HTMLElement>("button")];
    const before = all[all.indexOf(element as HTMLButtonElement) - 1];
    if (before) before.focus();
    else (document.activeElement as HTMLElement | null)?.blur();
  });
  await page.keyboard.press("Tab");
  expect(await focused(page)).toBe(`button ${name}`);
  const on = decodePng(await page.screenshot({ clip }));
  await control.evaluate((element) => (element as HTMLElement).blur());
  const off = decodePng(await page.screenshot({ clip }));
  return { on, off, inner: { x: box.x - clip.x, y: box.y - clip.y, width: box.width, height: box.height } };
}

// Pixels that focus changes clearly (a channel moves by more than 60), per side of the control.
function ringSides(
  on: ReturnType<typeof decodePng>,
  off: ReturnType<typeof decodePng>,
  inner: { x: number; y: number; width: number; height: number },
) {
  const sides = { top: 0, bottom: 0, left: 0, right: 0 };
  const midX = inner.x + inner.width / 2;
  const midY = inner.y + inner.height / 2;
  for (let y = 0; y < on.height; y++) {
    for (let x = 0; x < on.width; x++) {
      const i = (y * on.width + x) * 4;
      let moved = 0;
      for (let c = 0; c < 3; c++) moved = Math.max(moved, Math.abs(on.data[i + c]! - off.data[i + c]!));
      if (moved <= 60) continue;
      // Which side of the box the pixel is nearest, by its offset from the centre.
      const dx = (x - midX) / inner.width;
      const dy = (y - midY) / inner.height;
      if (Math.abs(dx) > Math.abs(dy)) sides[dx < 0 ? "left" : "right"]++;
      else sides[dy < 0 ? "top" : "bottom"]++;
    }
  }
  return sides;
}

describe("the focus ring", () => {
  const CONTROLS: [string, string, number][] = [
    ["", "Minimize", 4],
    ["", "Close", 4],
    ["", "Theme", 4],
    ["", "Cloud", 4],
    ["#problems", "Problems", 4],
    ["#problems", "\u2190 Home", 5],
    ["#problems", "Theme", 4],
    ["#problems", "Home", 5],
  ];
  it.each(
    (["paper", "dark"] as const).flatMap((theme) =>
      CONTROLS.map(([fragment, name, margin]) => [theme, fragment, name, margin] as const),
    ),
  )("shows on all four sides in the %s theme on %j's %s", async (theme, fragment, name, margin) => {
    const { context, page } = await heldPage(fragment, theme);
    try {
      const { on, off, inner } = await withAndWithoutFocus(page, name, margin);
      const sides = ringSides(on, off, inner);
      // A ring is at least a few pixels on every side; a clipped one misses a side entirely.
      expect(
        Object.values(sides).every((count) => count >= 6),
        JSON.stringify(sides),
      ).toBe(true);
    } finally {
      await context.close();
    }
  });
});
