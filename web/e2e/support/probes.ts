import type { Page } from "playwright-core";

// Collects what would tell of a broken page: console errors, uncaught errors and
// content-security-policy violations (reported by the page itself).
export interface PageProblems {
  console: string[];
  errors: string[];
  violations(): Promise<string[]>;
}

export async function watchProblems(page: Page): Promise<PageProblems> {
  const problems = { console: [] as string[], errors: [] as string[] };
  page.on("console", (message) => {
    if (message.type() === "error") problems.console.push(message.text());
  });
  page.on("pageerror", (error) => problems.errors.push(String(error)));
  await page.addInitScript(() => {
    const seen: string[] = [];
    (globalThis as { __violations?: string[] }).__violations = seen;
    document.addEventListener("securitypolicyviolation", (event) => {
      seen.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
  });
  return {
    ...problems,
    violations: () => page.evaluate(() => (globalThis as { __violations?: string[] }).__violations ?? []),
  };
}

// Records the root's data-theme as the bundle's very first statement, so a test can
// tell what the document's inline script did before any of the bundle ran. 'self'
// admits the bundle, so prefixing it does not trip the policy.
export async function recordThemeAtBundleStart(page: Page): Promise<void> {
  await page.route(/\/assets\/index-[^/]+\.js$/, async (route) => {
    const response = await route.fetch();
    const body =
      'globalThis.__themeAtBundleStart = document.documentElement.getAttribute("data-theme");\n' +
      (await response.text());
    await route.fulfill({ response, body });
  });
}

export function themeAtBundleStart(page: Page): Promise<string | null | undefined> {
  return page.evaluate(() => (globalThis as { __themeAtBundleStart?: string | null }).__themeAtBundleStart);
}

export function rootTheme(page: Page): Promise<string | null> {
  return page.evaluate(() => document.documentElement.getAttribute("data-theme"));
}

export async function mounted(page: Page): Promise<void> {
  await page.waitForSelector("#root .ql-desk section", { state: "attached" });
}

export interface FrameBox {
  className: string;
  rect: [number, number, number, number];
}

// The desk's frames, each with its classes and its box measured from the desk's
// top-left corner (the frame's border included, as the layout's rectangles are).
export function deskFrames(page: Page): Promise<FrameBox[]> {
  return page.evaluate(() => {
    const desk = document.querySelector(".ql-desk")!.getBoundingClientRect();
    return [...document.querySelectorAll<HTMLElement>(".ql-desk > section")].map((frame) => {
      const box = frame.getBoundingClientRect();
      return {
        className: frame.className,
        rect: [box.left - desk.left, box.top - desk.top, box.width, box.height].map(Math.round) as [
          number,
          number,
          number,
          number,
        ],
      };
    });
  });
}

// The shell's page globals, with a bridge that answers every request with null, so the title
// bar carries its window buttons as it does in the window.
export async function actAsShell(page: Page): Promise<void> {
  await page.addInitScript(() => {
    Object.defineProperty(window, "__mirzuShell", { value: true });
    Object.defineProperty(window, "__mirzuPage", { value: Object.freeze({ windowLabel: "main" }) });
    Object.defineProperty(window, "__mirzuBridge", { value: Object.freeze({ invoke: () => Promise.resolve(null) }) });
  });
}

// What has keyboard focus: "body", or the element's role-like tag and accessible name.
export function focused(page: Page): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "body";
    const name = element.getAttribute("aria-label") ?? element.textContent ?? "";
    return `${element.tagName.toLowerCase()} ${name}`;
  });
}

// Two frames drawn, then a console line the test's own listener must receive: the sentinel after
// an action whose absence of effect is checked. The page reports console lines and errors in
// order, and draws what a task did before its next frame, so once the marker has arrived every
// error the action caused has arrived too.
export async function drawnAndReported(page: Page): Promise<void> {
  await page.evaluate(
    () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))),
  );
  const marker = `sentinel ${Date.now()} ${Math.random()}`;
  const seen = page.waitForEvent("console", (message) => message.text() === marker);
  await page.evaluate((text) => console.debug(text), marker);
  await seen;
}

// Every face the page uses has been asked for and has loaded: a frame drawn means style and layout
// have run (which starts the loads), and document.fonts.ready then waits for them to finish.
export async function fontsLoaded(page: Page): Promise<void> {
  await page.evaluate(
    () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))),
  );
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
}
