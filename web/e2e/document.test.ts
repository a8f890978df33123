import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";

import { openPage, useAppUnderTest } from "./support/browser";
import {
  drawnAndReported,
  mounted,
  recordThemeAtBundleStart,
  rootTheme,
  themeAtBundleStart,
  watchProblems,
} from "./support/probes";

const app = useAppUnderTest();

// Stores `value` under the theme key (or leaves storage empty), then loads the page
// afresh and reports the root's theme when the bundle started and after mounting.
async function startWith(value: string | null) {
  const { context, page } = await openPage(app.browser, app.url, { setup: recordThemeAtBundleStart });
  try {
    await mounted(page);
    if (value !== null) await page.evaluate((stored) => localStorage.setItem("quenlo.theme", stored), value);
    await page.reload();
    await mounted(page);
    return {
      atBundleStart: await themeAtBundleStart(page),
      afterMount: await rootTheme(page),
      stored: await page.evaluate(() => localStorage.getItem("quenlo.theme")),
    };
  } finally {
    await context.close();
  }
}

describe("the served document", () => {
  it("is the 741-byte shell document with the policy header", async () => {
    const response = await fetch(app.url);
    const body = Buffer.from(await response.arrayBuffer());
    expect(body.length).toBe(741);
    const policy = response.headers.get("content-security-policy") ?? "";
    expect(policy).toMatch(/(^|; )script-src 'self' 'sha256-[A-Za-z0-9+/]{43}=' 'sha256-[A-Za-z0-9+/]{43}='(;|$)/);

    const { context, page } = await openPage(app.browser, app.url);
    try {
      // The served text as a browser parses it, before any script has touched it.
      const shape = await page.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, "text/html");
        const describe = (element: Element) =>
          [element.tagName.toLowerCase(), ...[...element.attributes].map((a) => `${a.name}=${a.value}`)].join(" ");
        return {
          doctype: doc.doctype?.name,
          html: describe(doc.documentElement),
          head: [...doc.head.children].map(describe),
          title: doc.title,
          body: doc.body.innerHTML,
          inline: doc.head.querySelector("script:not([src])")?.textContent,
        };
      }, body.toString("utf8"));
      expect(shape.doctype).toBe("html");
      expect(shape.html).toBe("html lang=en");
      const unhashed = (line: string) => line.replace(/-[A-Za-z0-9_-]{8}\.(js|css|woff2)/, "-HASH.$1");
      expect(shape.head.map(unhashed)).toEqual([
        "meta charset=utf-8",
        "meta name=viewport content=width=device-width, initial-scale=1",
        "title",
        "link rel=preload href=/assets/inter-latin-wght-normal-HASH.woff2 as=font type=font/woff2 crossorigin=",
        "link rel=preload href=/assets/jetbrains-mono-latin-wght-normal-HASH.woff2 as=font type=font/woff2 crossorigin=",
        "script",
        "script type=module crossorigin= src=/assets/index-HASH.js",
        "link rel=stylesheet crossorigin= href=/assets/index-HASH.css",
      ]);
      expect(shape.title).toBe("Mirzu");
      expect(shape.body.trim()).toBe('<div id="root"></div>');
      expect(shape.inline).toContain('localStorage.getItem("quenlo.theme")==="dark"');
    } finally {
      await context.close();
    }
  });

  // The first screen's fonts are asked for with the document, before the bundle lays the page
  // out: the preloaded files are exactly those the first screen draws with, each fetched once (a
  // preload in the wrong mode would be fetched again by the sheet's rule).
  it("preloads exactly the font files the first screen uses", async () => {
    for (const theme of [null, "dark"]) {
      const fetched: string[] = [];
      const { context, page } = await openPage(app.browser, app.url, {
        setup: async (p) => {
          if (theme) await p.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme);
          p.on("request", (request) => {
            if (request.url().endsWith(".woff2")) fetched.push(new URL(request.url()).pathname);
          });
        },
      });
      try {
        await mounted(page);
        // The section titles' face follows at idle after the first frame; once it is in, nothing
        // more is due.
        await page.waitForFunction(() =>
          [...document.fonts].some((face) => face.family === "Newsreader Variable" && face.status === "loaded"),
        );
        await page.evaluate(() => document.fonts.ready.then(() => undefined));
        const preloaded = await page.evaluate(() =>
          [...document.querySelectorAll<HTMLLinkElement>("link[rel=preload][as=font]")].map(
            (link) => new URL(link.href).pathname,
          ),
        );
        const drawnWith = await page.evaluate(() =>
          [...document.fonts].filter((face) => face.status === "loaded").map((face) => face.family),
        );
        expect(drawnWith.sort()).toEqual(["Inter Variable", "JetBrains Mono Variable", "Newsreader Variable"]);
        // The first screen's files preloaded, each fetched once; the later face is not preloaded
        // (the first frame does not wait for it) and is fetched once too.
        const later = fetched.filter((path) => !preloaded.includes(path));
        expect(fetched.filter((path) => preloaded.includes(path)).sort()).toEqual(preloaded.sort());
        expect(later.map((path) => path.replace(/-[A-Za-z0-9_-]{8}\.woff2$/, ""))).toEqual([
          "/assets/newsreader-latin-wght-normal",
        ]);
      } finally {
        await context.close();
      }
    }
  });

  it("loads and mounts with no console error, page error or policy violation", async () => {
    let problems!: Awaited<ReturnType<typeof watchProblems>>;
    const { context, page } = await openPage(app.browser, app.url, {
      setup: async (p) => {
        problems = await watchProblems(p);
      },
    });
    try {
      await mounted(page);
      await page.click("text=Cloud");
      // The section stands open, its frames at rest, and drawn.
      await page.waitForFunction(
        () =>
          document.querySelector(".page h1")?.textContent === "Cloud" &&
          [...document.querySelectorAll(".ql-win")].every((frame) => !/ql-(swap|recal)/.test(frame.className)),
      );
      await drawnAndReported(page);
      expect(await page.title()).toBe("Mirzu");
      expect(problems.console).toEqual([]);
      expect(problems.errors).toEqual([]);
      expect(await problems.violations()).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

describe("the theme bootstrap", () => {
  it("applies a stored dark theme before the bundle's first line runs", async () => {
    expect(await startWith("dark")).toEqual({ atBundleStart: "dark", afterMount: "dark", stored: "dark" });
  });

  it.each([["Dark"], ["DARK"], [" dark"], ["dark "], ["paper"], [""], [null]])(
    "leaves the attribute absent for stored %j, and mounting stores paper",
    async (value) => {
      expect(await startWith(value)).toEqual({ atBundleStart: null, afterMount: null, stored: "paper" });
    },
  );

  it("does nothing, reports nothing, and still mounts when storage throws", async () => {
    let problems!: Awaited<ReturnType<typeof watchProblems>>;
    const { context, page } = await openPage(app.browser, app.url, {
      setup: async (p) => {
        problems = await watchProblems(p);
        await recordThemeAtBundleStart(p);
        await p.addInitScript(() => {
          const refuse = () => {
            throw new DOMException("storage refused", "SecurityError");
          };
          Object.defineProperty(Storage.prototype, "getItem", { value: refuse });
          Object.defineProperty(Storage.prototype, "setItem", { value: refuse });
        });
      },
    });
    try {
      await mounted(page);
      expect(await themeAtBundleStart(page)).toBeNull();
      expect(await rootTheme(page)).toBeNull();
      expect(problems.errors).toEqual([]);
      expect(problems.console).toEqual([]);
      // The switch still works for this run.
      await page.click(".ql-switch");
      expect(await rootTheme(page)).toBe("dark");
    } finally {
      await context.close();
    }
  });

  it("is refused by the policy once one character of it changes", async () => {
    const tamper = async (page: Page) => {
      await page.route(/\/(index\.html)?(#.*)?$/, async (route) => {
        if (route.request().resourceType() !== "document") return route.fallback();
        const response = await route.fetch();
        const original = await response.text();
        // One character replaced; the script would still set dark if it ran.
        const changed = original.replace('==="dark"', '== "dark"');
        expect(changed).not.toBe(original);
        await route.fulfill({ response, body: changed });
      });
    };
    let problems!: Awaited<ReturnType<typeof watchProblems>>;
    const { context, page } = await openPage(app.browser, app.url, {
      setup: async (p) => {
        await p.addInitScript(() => {
          try {
            localStorage.setItem("quenlo.theme", "dark");
          } catch {
            // about:blank has no storage; the served page does
          }
        });
        problems = await watchProblems(p);
        await recordThemeAtBundleStart(p);
        await tamper(p);
      },
    });
    try {
      await mounted(page);
      // The header reached the page unchanged, the script did not run ...
      expect(await themeAtBundleStart(page)).toBeNull();
      expect(await problems.violations()).toEqual([expect.stringMatching(/^script-src(-elem)? inline$/)]);
      // ... and the theme state applies the stored dark theme after mounting.
      expect(await rootTheme(page)).toBe("dark");
    } finally {
      await context.close();
    }
  });
});
