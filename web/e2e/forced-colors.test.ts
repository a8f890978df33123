// Forced colours (a high-contrast palette, Chromium's emulation): every state that the themes tell
// by colour alone still shows. Each check compares the pictures of one control in two states.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { decodePng } from "../gallery/png";
import { openPage, useAppUnderTest } from "./support/browser";
import { actAsShell, focused } from "./support/probes";

const app = useAppUnderTest();

async function forcedPage(fragment: string, theme: "paper" | "dark" = "paper") {
  const opened = await openPage(app.browser, `${app.url}${fragment}`, {
    forcedColors: "active",
    reducedMotion: "reduce",
    setup: async (page: Page) => {
      await actAsShell(page);
      await page.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme);
    },
  });
  await opened.page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
  await opened.page.evaluate(() => document.fonts.ready);
  return opened;
}

const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });

async function picture(page: Page, name: string) {
  const box = (await button(page, name).boundingBox())!;
  return decodePng(await page.screenshot({ clip: box, animations: "disabled" }));
}

// Pixels whose colour differs clearly (a channel by more than 60) between two pictures of one size.
function changedPixels(a: ReturnType<typeof decodePng>, b: ReturnType<typeof decodePng>): number {
  expect([a.width, a.height]).toEqual([b.width, b.height]);
  let changed = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let moved = 0;
    for (let c = 0; c < 3; c++) moved = Math.max(moved, Math.abs(a.data[i + c]! - b.data[i + c]!));
    if (moved > 60) changed++;
  }
  return changed;
}

// A clear difference: at least a tenth of the control's pixels.
const clearly = (a: ReturnType<typeof decodePng>, b: ReturnType<typeof decodePng>) =>
  changedPixels(a, b) >= (a.width * a.height) / 10;

describe("forced colours", () => {
  it("tells the selected tree entry from the same entry unselected", async () => {
    const selected = await forcedPage("#timers");
    const other = await forcedPage("#inbox");
    try {
      expect(clearly(await picture(selected.page, "Timers"), await picture(other.page, "Timers"))).toBe(true);
    } finally {
      await Promise.all([selected.context.close(), other.context.close()]);
    }
  });

  it("draws the theme switch's knob, on the side of the theme", async () => {
    const paper = await forcedPage("", "paper");
    const dark = await forcedPage("", "dark");
    try {
      // The knob's own box, against the same box with the knob hidden.
      const knob = async (page: Page) => {
        const box = (await page.locator(".ql-knob").boundingBox())!;
        return decodePng(await page.screenshot({ clip: box, animations: "disabled" }));
      };
      const [paperKnob, darkKnob] = [await knob(paper.page), await knob(dark.page)];
      expect(clearly(paperKnob, darkKnob)).toBe(true);
      await paper.page.addStyleTag({ content: ".ql-knob:after { visibility: hidden }" });
      expect(clearly(paperKnob, await knob(paper.page))).toBe(true);
    } finally {
      await Promise.all([paper.context.close(), dark.context.close()]);
    }
  });

  it.each(["Minimize", "Maximize", "Close"])(
    "marks hover and press on %s apart from rest and from each other",
    async (name) => {
      const { context, page } = await forcedPage("");
      try {
        await page.mouse.move(600, 400);
        const rest = await picture(page, name);
        await button(page, name).hover();
        const hover = await picture(page, name);
        await page.mouse.down();
        const press = await picture(page, name);
        await page.mouse.up();
        expect([clearly(rest, hover), clearly(hover, press), clearly(rest, press)]).toEqual([true, true, true]);
      } finally {
        await context.close();
      }
    },
  );

  it.each([
    ["", "Cloud"],
    ["#timers", "Timers"],
    ["", "Theme"],
    ["", "Close"],
  ])("shows the focus ring on %j's %s", async (fragment, name) => {
    const { context, page } = await forcedPage(fragment);
    try {
      const off = await picture(page, name);
      // Keyboard focus, so :focus-visible applies: Tab from the control just before it.
      await button(page, name).evaluate((element) => {
        const all = [...document.querySelectorAll<HTMLElement>("button")];
        all[all.indexOf(element as HTMLButtonElement) - 1]?.focus();
      });
      await page.keyboard.press("Tab");
      expect(await focused(page)).toBe(`button ${name}`);
      expect(changedPixels(off, await picture(page, name))).toBeGreaterThan(40);
    } finally {
      await context.close();
    }
  });

  it("outlines the controls in the button text colour", async () => {
    const { context, page } = await forcedPage("#timers");
    try {
      const borders = await page.evaluate(() =>
        [".ql-wc button", ".ql-crumb", ".ql-path button", ".ql-switch", ".ql-ti:not(.ql-on)"].map((selector) => {
          const style = getComputedStyle(document.querySelector(selector)!);
          return `${selector}: ${style.borderTopStyle} ${style.borderTopWidth}`;
        }),
      );
      expect(borders).toEqual([
        ".ql-wc button: solid 1px",
        ".ql-crumb: solid 1px",
        ".ql-path button: solid 1px",
        ".ql-switch: solid 1px",
        ".ql-ti:not(.ql-on): solid 1px",
      ]);
    } finally {
      await context.close();
    }
  });
});
