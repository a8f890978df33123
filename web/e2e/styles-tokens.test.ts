// Design tokens: the effective value of every token on the root element in both themes.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { setTheme } from "../gallery/probe";
import { startGallery, type StaticServer } from "../gallery/serve";
import { launchBrowser } from "./support/browser";

const BODY = `"Inter Variable", "Inter", "Segoe UI", Arial, sans-serif`;
const DISPLAY = `"Newsreader Variable", "Newsreader", Georgia, serif`;
const MONO = `"JetBrains Mono Variable", "JetBrains Mono", Consolas, monospace`;

// Computed custom properties come back with their var() references substituted.
const PAPER: Record<string, string> = {
  "--bg": "#dcd6c6",
  "--surface": "#e5e0d3",
  "--sidebar": "#e5e0d3",
  "--soft": "#cfc8b5",
  "--plate": "#cfc8b5",
  "--hover": "#d6cfbc",
  "--text": "#2a251f",
  "--muted": "#6b6152",
  "--line": "#9d947f",
  "--rule": "#c4bca9",
  "--accent": "oklch(52% .14 40)",
  "--accent-text": "#e5e0d3",
  "--primary": "#2a251f",
  "--primary-text": "#dcd6c6",
  "--display": DISPLAY,
  "--reading": BODY,
  "--body": BODY,
  "--mono": MONO,
  "--ui": `500 12px ${BODY}`,
  "--btn": `600 12px ${BODY}`,
  "--meta": `400 11px ${MONO}`,
  "--caps": "uppercase",
  "--track": ".06em",
  "--radius": "0",
  "--corner": "7px",
  "--cut": "14px",
  "--shadow": "none",
  "--still": "grayscale(1) sepia(.25)",
  "--move": ".48s",
  "--ease": "cubic-bezier(.7,0,.2,1)",
  "--scan": "#2b282208",
  "--title": `300 32px/1.1 ${BODY}`,
  "--title-case": "uppercase",
  "--title-track": ".16em",
  "--on": "#2a251f",
  "--on-text": "#dcd6c6",
  "--taskbar": "40px",
  "--gap": "12px",
  "--fade": ".15s",
  "--switch-bg": "#0d0c0c",
  "--switch-text": "#d9d4cc",
  "--switch-knob": "#c23a2b",
  "--role-1": "oklch(55% .1 220)",
  "--role-2": "oklch(60% .13 70)",
  "--role-3": "oklch(50% .12 305)",
  "--role-4": "oklch(55% .1 165)",
};

const DARK: Record<string, string> = {
  ...PAPER,
  "--bg": "#0d0c0c",
  "--surface": "#121110",
  "--sidebar": "#121110",
  "--soft": "#171513",
  "--plate": "#171513",
  "--hover": "#1c1a18",
  "--text": "#d9d4cc",
  "--muted": "#8a837b",
  "--line": "#4a4340",
  "--rule": "#2a2625",
  "--accent": "#c23a2b",
  "--accent-text": "#0d0c0c",
  "--primary": "#d9d4cc",
  "--primary-text": "#0d0c0c",
  "--scan": "#0000002e",
  "--on": "#e5e0d3",
  "--on-text": "#2a251f",
  "--switch-bg": "#e5e0d3",
  "--switch-text": "#2a251f",
  "--switch-knob": "oklch(52% .14 40)",
};

// Spacing after commas is the minifier's business, not the token's meaning.
const normalise = (value: string) =>
  value
    .trim()
    .replace(/\s*,\s*/g, ",")
    .replace(/\s+/g, " ");

async function tokens(page: Page): Promise<Record<string, string>> {
  return page.evaluate((names) => {
    const style = getComputedStyle(document.documentElement);
    return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n)]));
  }, Object.keys(PAPER));
}

describe("design tokens", () => {
  let server: StaticServer;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    [server, browser] = await Promise.all([startGallery(), launchBrowser()]);
    page = await browser.newPage();
    await page.goto(`${server.url}probe.html`);
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it.each([
    ["no attribute", null, PAPER],
    ['"paper"', "paper", PAPER],
    ['"Dark" (another letter case)', "Dark", PAPER],
    ['"dark " (trailing space)', "dark ", PAPER],
    ['"light"', "light", PAPER],
    ['"dark"', "dark", DARK],
  ])("data-theme %s gives every token its theme value", async (_, value, expected) => {
    await setTheme(page, value);
    const actual = await tokens(page);
    for (const [name, want] of Object.entries(expected)) {
      expect.soft(normalise(actual[name] ?? ""), name).toBe(normalise(want));
    }
  });

  it("keeps the variable families first in the dark stacks, and the title on the body stack", async () => {
    await setTheme(page, "dark");
    const t = await tokens(page);
    expect(t["--body"]).toMatch(/^"Inter Variable"/);
    expect(t["--reading"]).toMatch(/^"Inter Variable"/);
    expect(t["--display"]).toMatch(/^"Newsreader Variable"/);
    expect(t["--mono"]).toMatch(/^"JetBrains Mono Variable"/);
    expect(normalise(t["--title"]!)).toBe(normalise(`300 32px/1.1 ${t["--body"]}`));
  });

  it.each(["--gap", "--fade", "--role-1", "--role-2", "--role-3", "--role-4"])(
    "%s is the same in both themes",
    async (name) => {
      await setTheme(page, null);
      const paper = (await tokens(page))[name];
      await setTheme(page, "dark");
      expect((await tokens(page))[name]).toBe(paper);
    },
  );

  it("paints the theme switch in the other theme's colours", async () => {
    await setTheme(page, null);
    const paper = await tokens(page);
    await setTheme(page, "dark");
    const dark = await tokens(page);
    expect([paper["--switch-bg"], paper["--switch-text"], paper["--switch-knob"]]).toEqual([
      dark["--bg"],
      dark["--text"],
      dark["--accent"],
    ]);
    expect([dark["--switch-bg"], dark["--switch-text"], dark["--switch-knob"]]).toEqual([
      paper["--surface"],
      paper["--text"],
      paper["--accent"],
    ]);
  });
});
