// Typefaces: the shipped font files, the 19 font-face rules, and which file draws which character.
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { readWoff2Info } from "../fonts/woff2-info";
import { place } from "../gallery/probe";
import { startGallery } from "../gallery/serve";
import { useAppUnderTest, useServedPages } from "./support/browser";
import { fontsLoaded } from "./support/probes";

const here = path.dirname(fileURLToPath(import.meta.url));
// The configured front-end output folder, as the build passes it on.
const dist = process.env.MIRZU_DIST_DIR ?? path.resolve(here, "../../src/dist");

const RANGES: Record<string, string> = {
  "cyrillic-ext": "U+460-52F,U+1C80-1C8A,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F",
  cyrillic: "U+301,U+400-45F,U+490-491,U+4B0-4B1,U+2116",
  "greek-ext": "U+1F??",
  greek: "U+370-377,U+37A-37F,U+384-38A,U+38C,U+38E-3A1,U+3A3-3FF",
  vietnamese:
    "U+102-103,U+110-111,U+128-129,U+168-169,U+1A0-1A1,U+1AF-1B0,U+300-301,U+303-304,U+308-309,U+323,U+329,U+1EA0-1EF9,U+20AB",
  "latin-ext":
    "U+100-2BA,U+2BD-2C5,U+2C7-2CC,U+2CE-2D7,U+2DD-2FF,U+304,U+308,U+329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C0,U+2113,U+2C60-2C7F,U+A720-A7FF",
  latin:
    "U+??,U+131,U+152-153,U+2BB-2BC,U+2C6,U+2DA,U+2DC,U+304,U+308,U+329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD",
};

const FAMILIES = {
  inter: { name: "Inter Variable", typeface: "Inter", version: "4.001", weights: [100, 900] },
  // the 16 pt optical-size cut names itself so
  newsreader: { name: "Newsreader Variable", typeface: "Newsreader 16pt 16pt", version: "1.003", weights: [200, 800] },
  "jetbrains-mono": {
    name: "JetBrains Mono Variable",
    typeface: "JetBrains Mono",
    version: "2.211",
    weights: [100, 800],
  },
} as const;
type FamilyKey = keyof typeof FAMILIES;

// The rules in sheet order: [file family, style, subset].
const RULES: [FamilyKey, "normal" | "italic", string][] = [
  ...(["cyrillic-ext", "cyrillic", "greek-ext", "greek", "vietnamese", "latin-ext", "latin"] as const).map(
    (s) => ["inter", "normal", s] as [FamilyKey, "normal", string],
  ),
  ...(["normal", "italic"] as const).flatMap((style) =>
    ["vietnamese", "latin-ext", "latin"].map((s) => ["newsreader", style, s] as [FamilyKey, typeof style, string]),
  ),
  ...["cyrillic-ext", "cyrillic", "greek", "vietnamese", "latin-ext", "latin"].map(
    (s) => ["jetbrains-mono", "normal", s] as [FamilyKey, "normal", string],
  ),
];

const INLINE = "jetbrains-mono-cyrillic-ext-wght-normal";
const FILE_NAME = /^(inter|newsreader|jetbrains-mono)-([a-z-]+)-wght-(normal|italic)-[A-Za-z0-9_-]{8}\.woff2$/;

// The browser serialises ranges in canonical form: "U+??" → "U+0-FF", separators ", ".
const canonical = (range: string) =>
  range
    .split(",")
    .map((r) => r.replace(/^U\+([0-9A-F]*)\?\?$/, (_, p: string) => (p ? `U+${p}00-${p}FF` : "U+0-FF")))
    .join(", ");

describe("shipped font files", () => {
  const assets = path.join(dist, "assets");

  it("holds the document, one bundle, one sheet and 18 fonts, and nothing else", () => {
    const top = readdirSync(dist);
    const files = readdirSync(assets);
    expect(top.sort()).toEqual(["assets", "index.html"]);
    expect(files.filter((f) => f.endsWith(".js"))).toHaveLength(1);
    expect(files.filter((f) => f.endsWith(".css"))).toHaveLength(1);
    const fonts = files.filter((f) => f.endsWith(".woff2"));
    expect(fonts).toHaveLength(18);
    expect(files).toHaveLength(20);
    const named = fonts.map((f) => f.replace(/-[A-Za-z0-9_-]{8}\.woff2$/, "")).sort();
    const expected = RULES.map(([f, style, s]) => `${f}-${s}-wght-${style}`).filter((n) => n !== INLINE);
    expect(named).toEqual(expected.sort());
  });

  it("names every file in the sheet, and inlines only the JetBrains Mono cyrillic-ext subset", () => {
    const files = readdirSync(assets);
    const css = readFileSync(
      path.join(
        assets,
        files.find((f) => f.endsWith(".css"))!,
      ),
      "utf8",
    );
    const urls = [...css.matchAll(/url\(([^)]*)\)/g)].map((m) => m[1]!.replace(/^["']|["']$/g, ""));
    expect(urls).toHaveLength(19);
    const fileUrls = urls.filter((u) => !u.startsWith("data:"));
    expect(fileUrls.sort()).toEqual(
      files
        .filter((f) => f.endsWith(".woff2"))
        .map((f) => `/assets/${f}`)
        .sort(),
    );
    const inline = urls.filter((u) => u.startsWith("data:"));
    expect(inline).toHaveLength(1);
    expect(inline[0]).toMatch(/^data:font\/woff2;base64,/);
    const font = readWoff2Info(Buffer.from(inline[0]!.split(",")[1]!, "base64"));
    expect([font.family, font.version, font.glyphs]).toEqual(["JetBrains Mono", "Version 2.211", 15]);
  });

  it("writes the unicode ranges exactly as designed, each with one woff2-variations source", () => {
    const css = readFileSync(
      path.join(
        assets,
        readdirSync(assets).find((f) => f.endsWith(".css"))!,
      ),
      "utf8",
    );
    const faces = [...css.matchAll(/@font-face\{([^}]*)\}/g)].map((m) => m[1]!);
    expect(faces.map((f) => /unicode-range:([^;}]*)/.exec(f)?.[1])).toEqual(RULES.map(([, , s]) => RANGES[s]));
    for (const face of faces) {
      expect(face.match(/url\(/g)).toHaveLength(1);
      expect(face).toMatch(/\)\s*format\("woff2-variations"\)/);
      expect(face).not.toMatch(/local\(/);
    }
  });

  it.each(readdirSync(path.join(dist, "assets")).filter((f) => f.endsWith(".woff2")))(
    "%s carries its typeface version and a wght axis equal to the declared range",
    (file) => {
      const [, family] = FILE_NAME.exec(file)!;
      const want = FAMILIES[family as FamilyKey];
      const info = readWoff2Info(readFileSync(path.join(assets, file)));
      expect(info.flavor).toBe("\0\x01\0\0"); // TrueType outlines
      expect(info.family).toBe(want.typeface);
      expect(info.version).toMatch(new RegExp(`^Version ${want.version.replace(".", "\\.")}(;|$)`));
      expect(info.axes).toEqual([{ tag: "wght", min: want.weights[0], default: 400, max: want.weights[1] }]);
    },
  );
});

describe("font-face rules and subsets", () => {
  const gallery = useServedPages(startGallery);

  // A fresh context per probe, so the memory cache cannot hide which files a page asks for. A family's
  // latin file loads with any text in it: the first face that covers the space gives the line metrics.
  async function fetchedFonts(markup: string): Promise<{ page: Page; fonts: string[]; close(): Promise<void> }> {
    const context = await gallery.browser.newContext();
    const page = await context.newPage();
    const fonts: string[] = [];
    page.on("request", (r) => {
      const name = r.url().split("/").pop()!;
      if (name.endsWith(".woff2")) fonts.push(name.replace(/-[A-Za-z0-9_-]{8}\.woff2$/, ""));
    });
    await page.goto(`${gallery.url}probe.html`);
    await place(page, markup);
    await fontsLoaded(page);
    return { page, fonts, close: () => context.close() };
  }

  it("declares the 19 rules in order with their families, styles, weights, display and ranges", async () => {
    const { page, close } = await fetchedFonts("");
    const rules = await page.evaluate(() =>
      [...document.styleSheets]
        .flatMap((s) => [...s.cssRules])
        .filter((r): r is CSSFontFaceRule => r instanceof CSSFontFaceRule)
        .map((r) => ({
          family: r.style.getPropertyValue("font-family"),
          style: r.style.getPropertyValue("font-style"),
          weight: r.style.getPropertyValue("font-weight"),
          display: r.style.getPropertyValue("font-display"),
          range: r.style.getPropertyValue("unicode-range"),
          src: r.style.getPropertyValue("src").replace(/base64,[^")]*/, "base64,…"),
        })),
    );
    await close();
    expect(rules).toEqual(
      RULES.map(([f, style, subset]) => ({
        family: `"${FAMILIES[f].name}"`,
        style,
        weight: FAMILIES[f].weights.join(" "),
        display: "swap",
        range: canonical(RANGES[subset]!),
        src:
          `${f}-${subset}-wght-${style}` === INLINE
            ? `url("data:font/woff2;base64,…") format("woff2-variations")`
            : expect.stringMatching(
                new RegExp(
                  `^url\\("[^"]*/${f}-${subset}-wght-${style}-[A-Za-z0-9_-]{8}\\.woff2"\\) format\\("woff2-variations"\\)$`,
                ),
              ),
      })),
    );
  });

  // Where ranges overlap, the later rule is tried first and its file draws the character.
  it.each([
    ["ă (U+0103), Vietnamese", "ă", "--body", "inter-latin-ext-wght-normal", ["inter-vietnamese-wght-normal"]],
    ["Ж (U+0416), Cyrillic", "Ж", "--body", "inter-cyrillic-wght-normal", ["inter-cyrillic-ext-wght-normal"]],
    [
      "Ґ (U+0490), in both Cyrillic ranges",
      "Ґ",
      "--body",
      "inter-cyrillic-wght-normal",
      ["inter-cyrillic-ext-wght-normal"],
    ],
    [
      "₴ (U+20B4), cyrillic-ext and latin-ext",
      "₴",
      "--body",
      "inter-latin-ext-wght-normal",
      ["inter-cyrillic-ext-wght-normal"],
    ],
    ["ı (U+0131), latin-ext and latin", "ı", "--body", "inter-latin-wght-normal", ["inter-latin-ext-wght-normal"]],
    ["ἀ (U+1F00), Greek extended", "ἀ", "--body", "inter-greek-ext-wght-normal", ["inter-greek-wght-normal"]],
    [
      "ă in the display family",
      "ă",
      "--display",
      "newsreader-latin-ext-wght-normal",
      ["newsreader-vietnamese-wght-normal"],
    ],
    ["Ж in the monospace family", "Ж", "--mono", "jetbrains-mono-cyrillic-wght-normal", []],
    [
      "ě (U+011B) in the monospace family",
      "ě",
      "--mono",
      "jetbrains-mono-latin-ext-wght-normal",
      ["jetbrains-mono-vietnamese-wght-normal"],
    ],
  ])("%s comes from its own file", async (_, text, token, file, notFetched) => {
    const { page, fonts, close } = await fetchedFonts(`<span id="t" style="font-family:var(${token})">${text}</span>`);
    const drawn = await platformFonts(page, "#t");
    await close();
    expect(fonts).toContain(file);
    for (const other of notFetched) expect(fonts).not.toContain(other);
    expect(drawn).toEqual([{ family: expect.any(String), custom: true }]);
  });

  it("draws Greek extended in the monospace stack from the fallbacks, fetching no JetBrains Mono subset for it", async () => {
    const { page, fonts, close } = await fetchedFonts(`<span id="t" style="font-family:var(--mono)">ἀ</span>`);
    const drawn = await platformFonts(page, "#t");
    await close();
    expect(fonts.filter((f) => f.startsWith("jetbrains-mono"))).toEqual(["jetbrains-mono-latin-wght-normal"]);
    expect(drawn.every((f) => !f.custom)).toBe(true);
  });

  it("uses the Newsreader italic files for italic display text", async () => {
    const { fonts, close } = await fetchedFonts(`<em style="font-family:var(--display)">Italic</em>`);
    await close();
    expect(fonts.filter((f) => f.startsWith("newsreader"))).toEqual(["newsreader-latin-wght-italic"]);
  });

  // The chrome's symbols: in the latin range they come from JetBrains Mono, outside it from fallbacks.
  it.each([
    ["— (U+2014) minimize, from JetBrains Mono", "—", "JetBrains Mono"],
    ["× (U+00D7) close, from JetBrains Mono", "×", "JetBrains Mono"],
    ["· (U+00B7) middle dot, from JetBrains Mono", "·", "JetBrains Mono"],
    ["↑ (U+2191), from JetBrains Mono", "↑", "JetBrains Mono"],
    ["↓ (U+2193), from JetBrains Mono", "↓", "JetBrains Mono"],
    ["□ (U+25A1) maximize, from a fallback", "□", null],
    ["⌂ (U+2302) home, from a fallback", "⌂", null],
    ["← (U+2190) back, from a fallback", "←", null],
    ["→ (U+2192), from a fallback", "→", null],
  ])("%s, in the monospace stack", async (_, glyph, family) => {
    const { page, fonts, close } = await fetchedFonts(`<span id="t" style="font:var(--meta)">${glyph}</span>`);
    const drawn = await platformFonts(page, "#t");
    await close();
    expect(drawn).toEqual([family ? { family, custom: true } : { family: expect.any(String), custom: false }]);
    expect(fonts.filter((f) => f.startsWith("jetbrains-mono"))).toEqual(["jetbrains-mono-latin-wght-normal"]);
  });
});

async function platformFonts(page: Page, selector: string): Promise<{ family: string; custom: boolean }[]> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root } = await cdp.send("DOM.getDocument");
  const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
  await cdp.detach();
  return fonts.map((f) => ({ family: f.familyName, custom: f.isCustomFont }));
}

describe("fonts of the application's screens", () => {
  const app = useAppUnderTest();

  async function open(fragment = ""): Promise<{ page: Page; fonts: string[]; close(): Promise<void> }> {
    const context = await app.browser.newContext({ viewport: { width: 1100, height: 700 } });
    // Present the shell's flag so the window buttons, with their glyphs, are drawn too.
    await context.addInitScript(() => {
      Object.defineProperty(window, "__mirzuShell", { value: true });
      Object.defineProperty(window, "__mirzuPage", { value: Object.freeze({ windowLabel: "main" }) });
      Object.defineProperty(window, "__mirzuBridge", {
        value: Object.freeze({ invoke: () => Promise.resolve(null) }),
      });
    });
    const page = await context.newPage();
    const fonts: string[] = [];
    page.on("request", (r) => {
      const name = r.url().split("/").pop()!;
      if (name.endsWith(".woff2")) fonts.push(name.replace(/-[A-Za-z0-9_-]{8}\.woff2$/, ""));
    });
    await page.goto(`${app.url}${fragment}`);
    await page.waitForSelector(".ql-app");
    await fontsLoaded(page);
    return { page, fonts, close: () => context.close() };
  }

  it("fetches the latin files of Inter and JetBrains Mono on the home view, then the section titles' Newsreader file after the first frame, and nothing else", async () => {
    const { page, fonts, close } = await open();
    // The first frame's time, against the moment each font file was asked for.
    const timing = await page.evaluate(() => ({
      firstPaint: performance.getEntriesByName("first-paint")[0]?.startTime ?? Number.NaN,
      fonts: performance
        .getEntriesByType("resource")
        .filter((entry) => entry.name.endsWith(".woff2"))
        .map(
          (entry) =>
            [
              entry.name
                .split("/")
                .pop()!
                .replace(/-[A-Za-z0-9_-]{8}\.woff2$/, ""),
              entry.startTime,
            ] as const,
        ),
    }));
    await close();
    expect(fonts.sort()).toEqual([
      "inter-latin-wght-normal",
      "jetbrains-mono-latin-wght-normal",
      "newsreader-latin-wght-normal",
    ]);
    const asked = Object.fromEntries(timing.fonts);
    expect(asked["newsreader-latin-wght-normal"]).toBeGreaterThan(timing.firstPaint);
  });

  // The first section opened draws its title in Newsreader from its first frame: its width then, in
  // the frame the swap brings it in, is its width once every font has settled.
  it("draws the first section's title at its final width in its first frame", async () => {
    const { page, close } = await open();
    await page.evaluate(() => {
      const widths: number[] = [];
      (globalThis as { __titleWidths?: number[] }).__titleWidths = widths;
      const measure = (title: Element) => {
        const range = document.createRange();
        range.selectNodeContents(title);
        widths.push(range.getBoundingClientRect().width);
      };
      new MutationObserver((_, observer) => {
        const title = document.querySelector(".page h1");
        if (!title) return;
        observer.disconnect();
        measure(title); // the layout the coming frame draws
        requestAnimationFrame(() => measure(title));
      }).observe(document.body, { childList: true, subtree: true });
    });
    await page.getByRole("button", { name: "Timers", exact: true }).click();
    await page.waitForFunction(() => ((globalThis as { __titleWidths?: number[] }).__titleWidths ?? []).length === 2);
    await page.waitForLoadState("networkidle");
    await page.evaluate(() => document.fonts.ready);
    const { first, settled, family } = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(".page h1")!);
      return {
        first: (globalThis as { __titleWidths?: number[] }).__titleWidths!,
        settled: range.getBoundingClientRect().width,
        family: getComputedStyle(document.querySelector(".page h1")!).fontFamily,
      };
    });
    const title = await platformFonts(page, ".page h1");
    await close();
    expect(family).toMatch(/^"Newsreader Variable"/);
    expect(title).toEqual([{ family: "Newsreader 16pt 16pt", custom: true }]);
    expect(first.map((width) => Math.round(width * 10) / 10)).toEqual(
      [settled, settled].map((width) => Math.round(width * 10) / 10),
    );
  });

  it("fetches the upright latin Newsreader file once a page title shows, and nothing else", async () => {
    const { page, fonts, close } = await open();
    await page.getByRole("button", { name: "Cloud" }).click();
    await page.locator(".page h1").waitFor();
    await fontsLoaded(page);
    const title = await platformFonts(page, ".page h1");
    await close();
    expect(fonts.sort()).toEqual([
      "inter-latin-wght-normal",
      "jetbrains-mono-latin-wght-normal",
      "newsreader-latin-wght-normal",
    ]);
    expect(title).toEqual([{ family: "Newsreader 16pt 16pt", custom: true }]);
  });

  it("draws the window glyphs: minimize and close from JetBrains Mono, maximize from a fallback", async () => {
    const { page, close } = await open();
    const glyphs = [];
    for (const label of ["Minimize", "Close", "Maximize"]) {
      glyphs.push(await platformFonts(page, `.ql-wc button[aria-label="${label}"]`));
    }
    const crumb = await platformFonts(page, ".ql-crumb");
    await close();
    expect(glyphs).toEqual([
      [{ family: "JetBrains Mono", custom: true }],
      [{ family: "JetBrains Mono", custom: true }],
      [{ family: expect.any(String), custom: false }],
    ]);
    // "⌂ Mirzu · home": the house sign from a fallback, the rest (middle dot included) from JetBrains Mono
    expect(crumb).toEqual(
      expect.arrayContaining([
        { family: "JetBrains Mono", custom: true },
        { family: expect.any(String), custom: false },
      ]),
    );
    expect(crumb).toHaveLength(2);
  });
});
