import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";

import { openPage, useAppUnderTest } from "./support/browser";
import { mounted, recordThemeAtBundleStart, rootTheme, themeAtBundleStart } from "./support/probes";

const app = useAppUnderTest();

const stored = (page: Page) => page.evaluate(() => localStorage.getItem("quenlo.theme"));

describe("the theme switch", () => {
  it("flips the attribute and storage, and the choice survives a reload", async () => {
    const { context, page } = await openPage(app.browser, app.url, { setup: recordThemeAtBundleStart });
    try {
      await mounted(page);
      expect([await rootTheme(page), await stored(page)]).toEqual([null, "paper"]);

      await page.click(".ql-home .ql-switch");
      expect([await rootTheme(page), await stored(page)]).toEqual(["dark", "dark"]);

      await page.reload();
      await mounted(page);
      expect(await themeAtBundleStart(page)).toBe("dark");
      expect([await rootTheme(page), await stored(page)]).toEqual(["dark", "dark"]);

      // The identity box's switch is the same toggle.
      await page.getByRole("button", { name: "Settings", exact: true }).click();
      await page.click(".ql-desk > section:first-child .ql-switch");
      expect([await rootTheme(page), await stored(page)]).toEqual([null, "paper"]);
      expect(await page.locator(".ql-ti.ql-on").textContent()).toBe("Settings");
    } finally {
      await context.close();
    }
  });

  it("ends where it began after a double press", async () => {
    const { context, page } = await openPage(app.browser, app.url);
    try {
      await mounted(page);
      await page.dblclick(".ql-home .ql-switch");
      expect([await rootTheme(page), await stored(page)]).toEqual([null, "paper"]);
      // The status bar names the design family, whatever the colour theme.
      expect(await page.locator(".ql-status").textContent()).toBe("Mirzu 0.1.0Base 1.0Theme Frames");
    } finally {
      await context.close();
    }
  });
});
