// Page helpers shared by the style and font suites: markup on the probe page, token colours, pixels.
import type { Page } from "playwright-core";

import { decodePng, type Image } from "./png";

// Replaces the probe page's content with the given markup (inside #root) and waits for the fonts.
export async function place(page: Page, markup: string): Promise<void> {
  await page.evaluate((html) => {
    document.getElementById("root")!.innerHTML = html;
  }, markup);
  await page.evaluate(() => document.fonts.ready);
}

export async function setTheme(page: Page, value: string | null): Promise<void> {
  await page.evaluate((v) => {
    if (v === null) document.documentElement.removeAttribute("data-theme");
    else document.documentElement.setAttribute("data-theme", v);
  }, value);
}

// The computed colour a token resolves to, in the same serialisation getComputedStyle uses elsewhere.
export async function tokenColour(page: Page, token: string): Promise<string> {
  return page.evaluate((name) => {
    const probe = document.createElement("i");
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, token);
}

// "rgb(1, 2, 3)" or a colour function the page can paint: the sRGB bytes it renders to.
export async function rgbOf(page: Page, colour: string): Promise<[number, number, number]> {
  return page.evaluate((c) => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = c;
    ctx.fillRect(0, 0, 1, 1);
    const [r, g, b] = ctx.getImageData(0, 0, 1, 1).data;
    return [r!, g!, b!] as [number, number, number];
  }, colour);
}

export async function snapshot(
  page: Page,
  clip?: { x: number; y: number; width: number; height: number },
): Promise<Image> {
  return decodePng(await page.screenshot({ clip, animations: "disabled", caret: "hide" }));
}

export function near(a: readonly number[], b: readonly number[], tolerance: number): boolean {
  return a.every((v, i) => Math.abs(v - b[i]!) <= tolerance);
}
