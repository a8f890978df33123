// What a screen reader is given: the browser's accessibility tree of both screens, and of the
// moment between them, when the frames that fade out are out of it.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";

import { openPage, useAppUnderTest } from "./support/browser";
import { actAsShell } from "./support/probes";
import { holdClock } from "./support/clock";

const app = useAppUnderTest();

async function settledPage(fragment: string) {
  const opened = await openPage(app.browser, `${app.url}${fragment}`, {
    setup: async (page) => {
      await actAsShell(page);
      await page.clock.install();
    },
  });
  await opened.page.locator(".ql-desk:not(.ql-still) .ql-win").first().waitFor();
  await holdClock(opened.page);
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

// The desk is the main landmark; every frame lies in it.
const DESK = (...parts: string[]) =>
  [
    "- main:",
    ...parts
      .join("\n")
      .split("\n")
      .map((line) => `  ${line}`),
  ].join("\n");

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
      expect(await snapshot(page)).toBe([BANNER, DESK(HOME, TREE), STATUS].join("\n"));
    } finally {
      await context.close();
    }
  });

  it("names the page region after the open section", async () => {
    const { context, page } = await settledPage("#problems");
    try {
      expect(await snapshot(page)).toBe(
        [BANNER, DESK(IDENTITY, TREE, PAGE("Problems", "problems")), STATUS].join("\n"),
      );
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

  it("keeps the window buttons' names while their tooltips follow the window's state", async () => {
    const { context, page } = await settledPage("");
    try {
      // The tooltip (the title) reaches assistive technology as the description, never as the name.
      const buttons = async () =>
        (await exposedNodes(page)).slice(0, 3).map(({ role, name, description }) => `${role} ${name} (${description})`);
      const report = (maximized: boolean) =>
        page.evaluate(
          (m) => window.dispatchEvent(new CustomEvent("mirzu:window-state", { detail: { maximized: m } })),
          maximized,
        );
      expect(await buttons()).toEqual([
        "button Minimize (Minimize)",
        "button Maximize (Maximize)",
        "button Close (Close)",
      ]);
      await report(true);
      expect(await buttons()).toEqual([
        "button Minimize (Minimize)",
        "button Maximize (Restore Down)",
        "button Close (Close)",
      ]);
      await report(false);
      expect(await buttons()).toEqual([
        "button Minimize (Minimize)",
        "button Maximize (Maximize)",
        "button Close (Close)",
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
  return (await exposedNodes(page)).map(({ role, name }) => `${role} ${name}`);
}

async function exposedNodes(page: Page): Promise<{ role: string; name: string; description: string }[]> {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = (await session.send("Accessibility.getFullAXTree")) as {
      nodes: {
        ignored: boolean;
        role?: { value: string };
        name?: { value: string };
        description?: { value: string };
      }[];
    };
    return nodes
      .filter((node) => !node.ignored && ["button", "heading"].includes(node.role?.value ?? ""))
      .map((node) => ({
        role: node.role!.value,
        name: node.name?.value ?? "",
        description: node.description?.value ?? "",
      }));
  } finally {
    await session.detach();
  }
}
