// Pictures of the two screens in both themes, in Chromium; they land in a temporary folder. The
// README's pictures come from the real window (tests/e2e/visual_test.cpp).
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { describe, expect, it } from "vitest";

import { decodePng, pixel } from "../gallery/png";
import { openPage, useAppUnderTest } from "./support/browser";
import { mounted, rootTheme } from "./support/probes";

const out = mkdtempSync(path.join(tmpdir(), "mirzu-screens-"));

const app = useAppUnderTest();

async function capture(theme: "paper" | "dark", hash: string) {
  const { context, page } = await openPage(app.browser, `${app.url}${hash}`, {
    reducedMotion: "reduce",
    setup: (p) => p.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme),
  });
  try {
    await mounted(page);
    await page.evaluate(() => document.fonts.ready);
    await page.waitForFunction(() => !document.querySelector(".ql-desk")!.classList.contains("ql-still"));
    const background = await page.evaluate(() => getComputedStyle(document.querySelector(".ql-app")!).backgroundColor);
    return {
      theme: await rootTheme(page),
      png: await page.screenshot({ animations: "disabled", caret: "hide" }),
      background,
    };
  } finally {
    await context.close();
  }
}

describe("screens", () => {
  it("draw home and a section page in both themes, each theme in its own colours", async () => {
    const shots: Record<string, Buffer> = {};
    for (const [screen, hash] of [
      ["home", ""],
      ["section", "#timers"],
    ] as const) {
      const paper = await capture("paper", hash);
      const dark = await capture("dark", hash);
      expect([paper.theme, dark.theme]).toEqual([null, "dark"]);
      expect(paper.background).not.toBe(dark.background);
      // The desk band's gap, just below the title bar at the left edge, shows the page background.
      const probe = (png: Buffer) => pixel(decodePng(png), 4, 40).join(",");
      expect(probe(paper.png)).not.toBe(probe(dark.png));
      shots[`${screen}-paper`] = paper.png;
      shots[`${screen}-dark`] = dark.png;
    }
    expect(shots["home-paper"]!.equals(shots["section-paper"]!)).toBe(false);

    mkdirSync(out, { recursive: true });
    for (const [name, png] of Object.entries(shots)) {
      writeFileSync(path.join(out, `${name}.png`), png);
    }
  });
});
