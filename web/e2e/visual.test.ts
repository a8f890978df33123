// Visual checks: screenshots of the screens and the gallery in both themes against committed references.
//
// An unintended visual change fails here. After an intended one, refresh the references (and the
// gallery pictures in docs/) with:
//   UPDATE_REFERENCES=1 npx vitest run --config vitest.browser.config.ts e2e/visual.test.ts
// then look at the changed images before committing them.
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { checkAgainstReference, type Region } from "../gallery/png";
import { screenRegions } from "./support/regions";
import { startGallery, type StaticServer } from "../gallery/serve";
import { launchBrowser, startAssetServer, type AssetServer } from "./support/browser";
import { fontsLoaded } from "./support/probes";

const here = path.dirname(fileURLToPath(import.meta.url));
const references = path.join(here, "reference");
const docs = path.resolve(here, "../../docs");
const update = process.env.UPDATE_REFERENCES === "1";

// A pixel counts as changed beyond this perceptual difference (pixelmatch's threshold; about a grey
// step of 16 of 255); each region of a picture (title bar, status bar, each frame, the rest) may have
// this many changed pixels (rasterisation noise) before the check fails.
const MATCH_THRESHOLD = 0.06;
const ALLOWANCE = 8;

const THEMES = ["paper", "dark"] as const;

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

async function context(
  theme: (typeof THEMES)[number],
  viewport: { width: number; height: number },
): Promise<BrowserContext> {
  const ctx = await browser.newContext({ viewport, reducedMotion: "reduce" });
  await ctx.addInitScript((t) => {
    try {
      localStorage.setItem("quenlo.theme", t);
    } catch {
      // storage refused: the page starts in paper, and the comparison says so
    }
  }, theme);
  return ctx;
}

// Settles a page for a deterministic picture: fonts loaded, no caret, no running transition.
async function settle(page: Page): Promise<void> {
  await fontsLoaded(page);
  await page.evaluate(
    () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))),
  );
}

async function check(name: string, png: Buffer, alsoWrite?: string, regions: Region[] = []): Promise<void> {
  const file = path.join(references, `${name}.png`);
  if (update) {
    mkdirSync(references, { recursive: true });
    writeFileSync(file, png);
    if (alsoWrite) writeFileSync(alsoWrite, png);
    return;
  }
  if (!existsSync(file)) {
    throw new Error(`no reference image ${file}; create it with UPDATE_REFERENCES=1 and review it`);
  }
  const result = checkAgainstReference({
    name,
    png,
    referenceFile: file,
    outDir: path.join(tmpdir(), "mirzu-visual"),
    threshold: MATCH_THRESHOLD,
    allowance: ALLOWANCE,
    regions,
  });
  if (result.written) {
    expect.fail(
      `${name}: more than ${ALLOWANCE} pixels differ in ${result.over.join(", ")}; see ${result.written.actual} and ${result.written.difference}`,
    );
  }
}

describe("gallery", () => {
  let server: StaticServer;

  beforeAll(async () => {
    server = await startGallery();
  });

  afterAll(() => server?.close());

  it.each(THEMES)("in the %s theme matches its reference", async (theme) => {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, reducedMotion: "reduce" });
    const page = await ctx.newPage();
    await page.goto(`${server.url}?theme=${theme}`);
    await settle(page);
    // the whole gallery in one picture: the window grows to the gallery's height
    const height = await page.evaluate(() => document.getElementById("gallery")!.scrollHeight);
    await page.setViewportSize({ width: 1280, height });
    await settle(page);
    const png = await page.screenshot({ animations: "disabled", caret: "hide" });
    await ctx.close();
    await check(`gallery-${theme}`, png, path.join(docs, `gallery-${theme}.png`));
  });
});

describe("application screens", () => {
  let assets: AssetServer;

  beforeAll(async () => {
    assets = await startAssetServer();
  });

  afterAll(() => assets?.close());

  it.each(
    THEMES.flatMap((theme) => [
      ["home", theme, ""],
      ["section", theme, "#timers"],
    ]),
  )("the %s view in the %s theme matches its reference", async (view, theme, fragment) => {
    const ctx = await context(theme as (typeof THEMES)[number], { width: 1100, height: 700 });
    // The shell's presence flag, so the title bar carries its window buttons as in the window.
    await ctx.addInitScript(() => {
      Object.defineProperty(window, "__mirzuShell", { value: true });
      Object.defineProperty(window, "__mirzuPage", { value: Object.freeze({ windowLabel: "main" }) });
      Object.defineProperty(window, "__mirzuBridge", { value: Object.freeze({ invoke: () => Promise.resolve(null) }) });
    });
    const page = await ctx.newPage();
    await page.goto(`${assets.url}${fragment}`);
    await page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
    await settle(page);
    const png = await page.screenshot({ animations: "disabled", caret: "hide" });
    const regions = await screenRegions(page);
    await ctx.close();
    await check(`${view}-${theme}`, png, undefined, regions);
  });
});
