import type { Page } from "playwright-core";

// Stops the page's installed clock a second ahead of its "now", firing what falls due on the way
// (the desk's still timer among them), so that from here on only the test moves it. The clock runs
// along with real time until then, and on a loaded machine more than that second can pass between
// reading "now" and pausing: then the target is already past, and a new one is taken.
export async function holdClock(page: Page): Promise<void> {
  for (;;) {
    const target = (await page.evaluate(() => Date.now())) + 1000;
    try {
      await page.clock.pauseAt(target);
      return;
    } catch (error) {
      if (!String(error).includes("Cannot fast-forward to the past")) throw error;
    }
  }
}
