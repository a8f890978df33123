import { spawn, type ChildProcess } from "node:child_process";
import { accessSync, constants } from "node:fs";
import { createInterface } from "node:readline";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";

import { slowness } from "./cores";

const here = path.dirname(fileURLToPath(import.meta.url));
export const buildDir = process.env.MIRZU_BUILD_DIR ?? path.resolve(here, "../../../build");

export interface AssetServer {
  url: string; // "http://127.0.0.1:N/"
  close(): Promise<void>;
}

// Starts build/serve-assets on a free loopback port and waits for the address it prints.
export async function startAssetServer(): Promise<AssetServer> {
  const child: ChildProcess = spawn(path.join(buildDir, "serve-assets"), ["--port", "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise<string>((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`serve-assets exited with ${code}`)));
    createInterface({ input: child.stdout! }).once("line", (line) => resolve(line.trim()));
  });
  child.removeAllListeners("exit");
  return {
    url,
    close: () =>
      new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once("exit", () => resolve());
        child.kill("SIGTERM");
      }),
  };
}

function findChromium(): string {
  const candidates = [
    process.env.CHROMIUM_PATH,
    ...(process.env.PATH ?? "")
      .split(":")
      .flatMap((dir) => ["chromium", "chromium-browser"].map((name) => path.join(dir, name))),
  ];
  for (const candidate of candidates) {
    if (!candidate) continue;
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here; try the next one
    }
  }
  throw new Error("chromium not found on PATH (set CHROMIUM_PATH)");
}

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// A fresh context (empty storage) with the window's viewport.
export async function openPage(
  browser: Browser,
  url: string,
  options: {
    width?: number;
    height?: number;
    reducedMotion?: "reduce" | "no-preference";
    // Chromium's emulation of a forced-colours (high-contrast) palette.
    forcedColors?: "active" | "none";
    // Runs before the first navigation: init scripts, routes, listeners, a fake clock.
    setup?: (page: Page) => unknown;
  } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    viewport: { width: options.width ?? 1100, height: options.height ?? 700 },
    reducedMotion: options.reducedMotion ?? "no-preference",
    forcedColors: options.forcedColors ?? "none",
  });
  context.setDefaultTimeout(30_000 * slowness);
  const page = await context.newPage();
  await options.setup?.(page);
  await page.goto(url);
  return { context, page };
}

export interface ServedPages {
  readonly url: string; // the server's address, "http://127.0.0.1:N/"
  readonly browser: Browser;
}

// One server (from `start`) and one browser for the test file or `describe` block that calls this.
export function useServedPages(start: () => Promise<{ url: string; close(): Promise<void> }>): ServedPages {
  let server: { url: string; close(): Promise<void> } | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    [server, browser] = await Promise.all([start(), launchBrowser()]);
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    get url() {
      if (!server) throw new Error("the server is not started yet");
      return server.url;
    },
    get browser() {
      if (!browser) throw new Error("the browser is not launched yet");
      return browser;
    },
  };
}

// The application's own screens, served by build/serve-assets.
export const useAppUnderTest = (): ServedPages => useServedPages(startAssetServer);
