// Renders, in Chromium through build/serve-assets, each state that the real window's visual checks
// (tests/e2e/visual_test.cpp) reach by hand, and writes it to MIRZU_REFERENCE_DIR as NAME.png with
// NAME.text beside it: the page's text runs, one "left top width height text" a line. The checks
// allow the engines' glyph antialiasing to differ inside those boxes, and click by them.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

import { describe, it } from "vitest";

import { buildDir, openPage, useAppUnderTest } from "./support/browser";
import { actAsShell } from "./support/probes";

const out = process.env.MIRZU_REFERENCE_DIR ?? path.join(buildDir, "window-references");

type Theme = "paper" | "dark";
interface State {
  screen: "home" | "section";
  theme: Theme;
  width: number;
  height: number;
}

// The window's default size, the test display maximized, and the size after the edge drag.
const SIZES = [
  [1100, 700],
  [1920, 1080],
] as const;
const STATES: State[] = [
  ...SIZES.flatMap(([width, height]) =>
    (["home", "section"] as const).flatMap((screen) =>
      (["paper", "dark"] as const).map((theme) => ({ screen, theme, width, height })),
    ),
  ),
  { screen: "home", theme: "paper", width: 1300, height: 760 },
];

const nameOf = (s: State) => `${s.screen}-${s.theme}-${s.width}x${s.height}`;

const app = useAppUnderTest();

describe("window references", () => {
  it.each(STATES.map((state) => [nameOf(state), state] as const))("%s", async (name, state) => {
    const { context, page } = await openPage(app.browser, `${app.url}${state.screen === "section" ? "#timers" : ""}`, {
      width: state.width,
      height: state.height,
      setup: async (p) => {
        await actAsShell(p);
        await p.addInitScript((t) => localStorage.setItem("quenlo.theme", t), state.theme);
      },
    });
    try {
      // Settled: the desk measured and free, fonts loaded, no transition running or pending.
      await page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
      await page.evaluate(() => document.fonts.ready);
      await page.waitForFunction(
        () => document.getAnimations().length === 0 && !document.querySelector(".ql-swap, .ql-recal, .ql-still"),
      );
      const boxes = await page.evaluate(() => {
        const found: string[] = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const range = document.createRange();
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (!node.textContent?.trim()) continue;
          range.selectNodeContents(node);
          const text = node.textContent.trim();
          for (const r of range.getClientRects()) {
            if (r.width > 0 && r.height > 0)
              found.push(`${[r.left, r.top, r.width, r.height].map(Math.round).join(" ")} ${text}`);
          }
        }
        return found;
      });
      const png = await page.screenshot({ caret: "hide" });
      mkdirSync(out, { recursive: true });
      writeFileSync(path.join(out, `${name}.png`), png);
      writeFileSync(path.join(out, `${name}.text`), boxes.join("\n") + "\n");
    } finally {
      await context.close();
    }
  });
});
