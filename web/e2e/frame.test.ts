import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";

import { openPage, useAppUnderTest } from "./support/browser";
import { drawnAndReported, mounted, watchProblems, type PageProblems } from "./support/probes";

const app = useAppUnderTest();

// Stands in for the shell's document-start script: the presence flag, the page
// metadata and a bridge that records each request and refuses it, as a shell would
// refuse a request it does not grant.
async function fakeShell(page: Page) {
  await page.addInitScript(() => {
    const calls: unknown[] = [];
    Object.defineProperty(globalThis, "__calls", { value: calls });
    Object.defineProperty(globalThis, "__mirzuShell", { value: true });
    Object.defineProperty(globalThis, "__mirzuPage", { value: Object.freeze({ windowLabel: "main" }) });
    Object.defineProperty(globalThis, "__mirzuBridge", {
      value: Object.freeze({
        invoke(command: string, args?: object) {
          calls.push([command, args]);
          return Promise.reject(new Error(`Command ${command} not allowed by ACL`));
        },
      }),
    });
  });
}

const calls = (page: Page) => page.evaluate(() => (globalThis as { __calls?: unknown[] }).__calls);

describe("the title bar", () => {
  it("has no window buttons outside the shell", async () => {
    const { context, page } = await openPage(app.browser, app.url);
    try {
      await mounted(page);
      expect(await page.locator(".ql-bar > *").evaluateAll((els) => els.map((el) => el.className))).toEqual([
        "ql-appid",
        "ql-space",
      ]);
    } finally {
      await context.close();
    }
  });

  it("sends each button's request for the page's window, by pointer and by keyboard, and swallows refusals", async () => {
    let problems!: PageProblems;
    const { context, page } = await openPage(app.browser, app.url, {
      setup: async (p) => {
        problems = await watchProblems(p);
        await fakeShell(p);
      },
    });
    try {
      await mounted(page);
      const button = (name: string) => page.getByRole("button", { name, exact: true });
      await button("Minimize").click();
      await button("Maximize").dblclick();
      await button("Close").click();
      await button("Maximize").focus();
      await page.keyboard.press("Enter");
      await page.keyboard.press("Space");
      expect(await calls(page)).toEqual([
        ["window|minimize", { label: "main" }],
        ["window|toggle_maximize", { label: "main" }],
        ["window|toggle_maximize", { label: "main" }],
        ["window|close", { label: "main" }],
        ["window|toggle_maximize", { label: "main" }],
        ["window|toggle_maximize", { label: "main" }],
      ]);
      expect(await button("Maximize").textContent()).toBe("\u25A1");
      await drawnAndReported(page);
      expect(problems.errors).toEqual([]);
      expect(problems.console).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it("opens a section from the keyboard like a click", async () => {
    const { context, page } = await openPage(app.browser, app.url, { reducedMotion: "reduce" });
    try {
      await mounted(page);
      await page.getByRole("button", { name: "Problems", exact: true }).focus();
      await page.keyboard.press("Enter");
      await page.waitForSelector(".page h1");
      expect(await page.locator(".page h1").textContent()).toBe("Problems");
      expect(await page.locator(".ql-path span").textContent()).toBe("Mirzu/problems");
    } finally {
      await context.close();
    }
  });
});
