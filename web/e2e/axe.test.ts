// Automated accessibility rules (axe-core) over both screens, in both themes, with and without
// forced colours. Every violation fails, whatever its impact, but for the known contrast shortfalls
// of the design's own colours, which are named below with their figures.
import { createRequire } from "node:module";

import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { openPage, useAppUnderTest } from "./support/browser";
import { actAsShell } from "./support/probes";

const axeSource = (createRequire(import.meta.url)("axe-core") as { source: string }).source;

const app = useAppUnderTest();

type Theme = "paper" | "dark";

interface Finding {
  rule: string;
  impact: string;
  target: string;
  contrast?: number;
}

// The crumb's small text in the accent colour (`--accent` on the frame's `--surface`) falls short of
// the 4.5:1 that small text needs; the design keeps these colours.
const KNOWN_CONTRAST: Record<Theme, Finding[]> = {
  paper: [{ rule: "color-contrast", impact: "serious", target: ".ql-crumb", contrast: 4.44 }],
  dark: [{ rule: "color-contrast", impact: "serious", target: ".ql-crumb", contrast: 3.53 }],
};

type AxeResult = {
  violations: {
    id: string;
    impact: string;
    nodes: { target: string[]; any: { data?: { contrastRatio?: number } }[] }[];
  }[];
};

async function audit(fragment: string, theme: Theme, forcedColors: "active" | "none"): Promise<Finding[]> {
  const { context, page } = await openPage(app.browser, `${app.url}${fragment}`, {
    forcedColors,
    setup: async (p: Page) => {
      await actAsShell(p);
      await p.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme);
    },
  });
  try {
    await page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
    await page.evaluate(() => document.fonts.ready);
    // Evaluated by the test driver, outside the page's script policy, which admits only its own scripts.
    await page.evaluate(axeSource);
    // In forced colours axe measures the sheet's own text colour against the forced background
    // (#d9d4cc on #ffffff, say), while the engine draws the system palette's text: its contrast rule
    // does not apply there, and the drawn colours are checked apart.
    const rules = forcedColors === "active" ? { "color-contrast": { enabled: false } } : {};
    const result = await page.evaluate(
      (options) =>
        (globalThis as unknown as { axe: { run(context: unknown, options: unknown): Promise<AxeResult> } }).axe.run(
          document,
          options,
        ),
      { resultTypes: ["violations"], rules },
    );
    return result.violations.flatMap((violation) =>
      violation.nodes.map((node) => {
        const contrast = node.any.find((check) => check.data?.contrastRatio !== undefined)?.data?.contrastRatio;
        return {
          rule: violation.id,
          impact: violation.impact,
          target: node.target.join(" "),
          ...(contrast ? { contrast } : {}),
        };
      }),
    );
  } finally {
    await context.close();
  }
}

// The drawn contrast of every element with text of its own: its colour against the first opaque
// background behind it, as the engine resolved them (in forced colours, the system palette).
async function drawnContrasts(fragment: string, theme: Theme): Promise<{ text: string; ratio: number }[]> {
  const { context, page } = await openPage(app.browser, `${app.url}${fragment}`, {
    forcedColors: "active",
    setup: async (p: Page) => {
      await actAsShell(p);
      await p.addInitScript((t) => localStorage.setItem("quenlo.theme", t), theme);
    },
  });
  try {
    await page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
    return await page.evaluate(() => {
      const rgba = (value: string) => {
        const parts = value.match(/[\d.]+/g)!.map(Number);
        return { rgb: parts.slice(0, 3), alpha: parts[3] ?? 1 };
      };
      const luminance = (rgb: number[]) => {
        const [r, g, b] = rgb.map((c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
      };
      const backgroundOf = (element: Element | null): number[] => {
        for (let at = element; at; at = at.parentElement) {
          const { rgb, alpha } = rgba(getComputedStyle(at).backgroundColor);
          if (alpha === 1) return rgb;
        }
        return [255, 255, 255];
      };
      return [...document.querySelectorAll<HTMLElement>("#root *")]
        .filter((element) =>
          [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim()),
        )
        .map((element) => {
          const fg = luminance(rgba(getComputedStyle(element).color).rgb);
          const bg = luminance(backgroundOf(element));
          const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
          return { text: element.textContent!.trim(), ratio: Math.round(ratio * 100) / 100 };
        });
    });
  } finally {
    await context.close();
  }
}

const SCREENS = [
  ["home", ""],
  ["a section", "#timers"],
] as const;

describe("axe-core", () => {
  it.each(
    SCREENS.flatMap(([screen, fragment]) =>
      (["paper", "dark"] as const).map((theme) => [screen, fragment, theme] as const),
    ),
  )("finds nothing on %s (%j) in the %s theme but the known contrast shortfalls", async (_, fragment, theme) => {
    expect(await audit(fragment, theme, "none")).toEqual(KNOWN_CONTRAST[theme]);
  });

  it.each(
    SCREENS.flatMap(([screen, fragment]) =>
      (["paper", "dark"] as const).map((theme) => [screen, fragment, theme] as const),
    ),
  )(
    "finds nothing on %s (%j) from the %s theme in forced colours, where all text is drawn at 4.5:1 or more",
    async (_, fragment, theme) => {
      expect(await audit(fragment, theme, "active")).toEqual([]);
      const drawn = await drawnContrasts(fragment, theme);
      expect(drawn.length).toBeGreaterThan(10);
      expect(drawn.filter(({ ratio }) => ratio < 4.5)).toEqual([]);
    },
  );
});
