// What a screen reader is given: the browser's accessibility tree of both screens, and of the
// moment between them, when the frames that fade out are out of it.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { openPage, useAppUnderTest } from "./support/browser";
import { actAsShell } from "./support/probes";

const app = useAppUnderTest();

async function settledPage(fragment: string) {
  const opened = await openPage(app.browser, `${app.url}${fragment}`, {
    setup: async (page) => {
      await actAsShell(page);
      await page.clock.install();
    },
  });
  await opened.page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
  await opened.page.clock.pauseAt((await opened.page.evaluate(() => Date.now())) + 1000);
  return opened;
}

const snapshot = (page: Page) => page.locator("body").ariaSnapshot();

const BANNER = `- banner:
  - text: Mirzu
  - button "Minimize": —
  - button "Maximize": □
  - button "Close": ×`;

// The snapshot does not show aria-current; the last test checks it.
const TREE = `- navigation "Sections":
  - text: Mirzu
${["Cloud", "Timers", "Inbox", "Problems", "Settings"].map((label) => `  - button "${label}"`).join("\n")}`;

const STATUS = "- contentinfo: Mirzu 0.1.0 Base 1.0 Theme Frames";

const HOME = `- region "Home":
  - text: ⌂ Mirzu · home
  - heading "Mirzu" [level=1]
  - text: 0.1.0 · base 1.0
  - button "Theme"`;

const IDENTITY = `- button "← Home"
- heading "Mirzu" [level=1]
- button "Theme"`;

const PAGE = (label: string, id: string) => `- region "${label}":
  - text: Mirzu/${id}
  - button "Home": ⌂
  - heading "${label}" [level=1]
  - text: 0.1.0 · base 1.0 · empty`;

describe("the accessibility tree", () => {
  it("names the bars, the home region and the tree, with no entry current at home", async () => {
    const { context, page } = await settledPage("");
    try {
      expect(await snapshot(page)).toBe([BANNER, HOME, TREE, STATUS].join("\n"));
    } finally {
      await context.close();
    }
  });

  it("names the page region after the open section", async () => {
    const { context, page } = await settledPage("#problems");
    try {
      expect(await snapshot(page)).toBe([BANNER, IDENTITY, TREE, PAGE("Problems", "problems"), STATUS].join("\n"));
    } finally {
      await context.close();
    }
  });

  it("leaves the frames that fade out of a swap out of the tree until it completes", async () => {
    const { context, page } = await settledPage("#problems");
    try {
      await page.getByRole("button", { name: "Home", exact: true }).click();
      expect(await exposed(page)).toEqual(["button Minimize", "button Maximize", "button Close", ...ENTRIES]);
      await page.clock.runFor(390);
      expect(await exposed(page)).toEqual([
        "button Minimize",
        "button Maximize",
        "button Close",
        // Chromium's tree carries the names as drawn, upper case included.
        "heading MIRZU",
        "button THEME",
        ...ENTRIES,
      ]);
    } finally {
      await context.close();
    }
  });

  it("marks the open section's entry, and only that one, as the current page", async () => {
    const { context, page } = await settledPage("#inbox");
    try {
      const marked = await page
        .locator("[aria-current]")
        .evaluateAll((elements) => elements.map((e) => `${e.textContent} ${e.getAttribute("aria-current")}`));
      expect(marked).toEqual(["Inbox page"]);
    } finally {
      await context.close();
    }
  });
});

const ENTRIES = ["Cloud", "Timers", "Inbox", "Problems", "Settings"].map((label) => `button ${label}`);

// The buttons and headings that Chromium's own accessibility tree exposes (not ignored), in order.
async function exposed(page: Page): Promise<string[]> {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = (await session.send("Accessibility.getFullAXTree")) as {
      nodes: { ignored: boolean; role?: { value: string }; name?: { value: string } }[];
    };
    return nodes
      .filter((node) => !node.ignored && ["button", "heading"].includes(node.role?.value ?? ""))
      .map((node) => `${node.role!.value} ${node.name?.value ?? ""}`);
  } finally {
    await session.detach();
  }
}
