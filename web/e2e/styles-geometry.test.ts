// Geometry and behaviour of the sheet's rules, measured in Chromium on the probe page.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { pixel } from "../gallery/png";
import { near, place, rgbOf, setTheme, snapshot, tokenColour } from "../gallery/probe";
import { startGallery } from "../gallery/serve";
import { useServedPages } from "./support/browser";

const gallery = useServedPages(startGallery);

async function probe(
  options: { width?: number; height?: number; reducedMotion?: "reduce" | "no-preference" } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await gallery.browser.newContext({
    viewport: { width: options.width ?? 1100, height: options.height ?? 700 },
    reducedMotion: options.reducedMotion ?? "no-preference",
  });
  const page = await context.newPage();
  await page.goto(`${gallery.url}probe.html`);
  return { context, page };
}

interface Mark {
  w: number;
  h: number;
  x: number;
  y: number;
  colour: string;
  events: string;
  z: string;
}

// The centre, size and paint of the four marks of an element with a .corners child. Offsets are
// measured from the padding box, which lies inside the 1px border.
function markCentres(page: Page, selector: string): Promise<Record<string, Mark>> {
  return page.evaluate((sel) => {
    const el = document.querySelector<HTMLElement>(sel)!;
    const corners = el.querySelector(".corners")!;
    const box = el.getBoundingClientRect();
    const pad = { left: box.left + el.clientLeft, top: box.top + el.clientTop };
    const mark = (owner: Element, which: string) => {
      const s = getComputedStyle(owner, which);
      // every side of a positioned box resolves to its used offset in pixels
      const w = parseFloat(s.width);
      const h = parseFloat(s.height);
      return {
        w,
        h,
        x: pad.left + parseFloat(s.left) + w / 2,
        y: pad.top + parseFloat(s.top) + h / 2,
        colour: s.backgroundColor,
        events: s.pointerEvents,
        z: s.zIndex,
      };
    };
    return {
      topLeft: mark(el, "::before"),
      bottomRight: mark(el, "::after"),
      topRight: mark(corners, "::before"),
      bottomLeft: mark(corners, "::after"),
    };
  }, selector);
}

async function expectedMarks(page: Page, selector: string, token: string): Promise<Record<string, Mark>> {
  const b = (await page.locator(selector).boundingBox())!;
  const colour = await tokenColour(page, token);
  const at = (x: number, y: number): Mark => ({ w: 7, h: 7, x, y, colour, events: "none", z: "1" });
  return {
    topLeft: at(b.x, b.y),
    bottomRight: at(b.x + b.width, b.y + b.height),
    topRight: at(b.x + b.width, b.y),
    bottomLeft: at(b.x, b.y + b.height),
  };
}

describe("corner marks", () => {
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await probe());
    // The border is the accent (as in recalibration) so the marks, in --line, stand out from it.
    await place(
      page,
      `<div style="position:absolute;inset:0;background:#fff"></div>
       <button id="outside" style="position:absolute;left:80px;top:80px;width:40px;height:40px;margin:0;border:0"></button>
       <section id="frame" class="framed" style="position:absolute;left:100px;top:100px;width:200px;height:120px;border:1px solid var(--accent)">
         <span class="corners"></span>
         <button id="inside" style="position:absolute;left:0;top:0;width:30px;height:30px;margin:0;border:0"></button>
       </section>`,
    );
  });

  afterAll(() => context?.close());

  it("draws four 7 × 7 squares centred on the frame's outer corners", async () => {
    expect(await markCentres(page, "#frame")).toEqual(await expectedMarks(page, "#frame", "--line"));
  });

  it("paints 49 pixels of --line around each corner, whatever the border colour", async () => {
    const line = await rgbOf(page, await tokenColour(page, "--line"));
    const box = await page.locator("#frame").boundingBox();
    const corners = [
      [box!.x, box!.y],
      [box!.x + box!.width, box!.y],
      [box!.x, box!.y + box!.height],
      [box!.x + box!.width, box!.y + box!.height],
    ];
    for (const [cx, cy] of corners) {
      const clip = { x: Math.round(cx!) - 8, y: Math.round(cy!) - 8, width: 16, height: 16 };
      const image = await snapshot(page, clip);
      let count = 0;
      for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (near(pixel(image, x, y), line, 10)) count++;
      expect({ corner: [cx, cy], count }).toEqual({ corner: [cx, cy], count: 49 });
    }
  });

  it("lets clicks through to what lies beneath a mark, inside and outside the frame", async () => {
    const box = (await page.locator("#frame").boundingBox())!;
    const hits = await page.evaluate(
      ([x, y]) => [document.elementFromPoint(x! + 2, y! + 2)?.id, document.elementFromPoint(x! - 2, y! - 2)?.id],
      [box.x, box.y],
    );
    expect(hits).toEqual(["inside", "outside"]);
  });

  it("places a window's marks like a frame's and turns them --muted when it is focused", async () => {
    await place(
      page,
      `<div id="w" class="win focused" style="left:50px;top:50px;width:400px;height:250px"><span class="corners"></span></div>`,
    );
    expect(await markCentres(page, "#w")).toEqual(await expectedMarks(page, "#w", "--muted"));
  });
});

describe("document", () => {
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await probe({ width: 600, height: 400 }));
  });

  afterAll(() => context?.close());

  it("covers the viewport with 1px scan lines at a 3px pitch from the bottom, above everything", async () => {
    await setTheme(page, "dark");
    // a white layer just under the overlay's z-index: the lines must still tint it
    await place(page, `<div style="position:fixed;inset:0;z-index:2147483646;background:#fff"></div>`);
    const overlay = await page.evaluate(() => {
      const s = getComputedStyle(document.body, "::after");
      return [s.position, s.width, s.height, s.zIndex, s.pointerEvents];
    });
    expect(overlay).toEqual(["fixed", "600px", "400px", "2147483647", "none"]);

    const image = await snapshot(page);
    // black at 46/255 over white: 255 × (1 − 46/255) = 209
    const lined = [209, 209, 209];
    const rows = [...Array(image.height).keys()];
    const wrong = rows.filter((y) => {
      const expectLine = (image.height - 1 - y) % 3 === 0;
      return [0, 300, 599].some((x) => near(pixel(image, x, y), expectLine ? lined : [255, 255, 255], 2) === false);
    });
    expect(wrong).toEqual([]);
    await setTheme(page, null);
  });

  it("never lets the overlay take a click", async () => {
    await place(page, `<button id="b" style="position:fixed;left:10px;top:10px;width:100px;height:40px">b</button>`);
    await page.evaluate(() => {
      document.getElementById("b")!.onclick = () => ((window as unknown as { hit: number }).hit = 1);
    });
    await page.mouse.click(50, 30);
    expect(await page.evaluate(() => (window as unknown as { hit?: number }).hit)).toBe(1);
  });

  it("does not scroll even with content taller than the window; a panel with overflow does", async () => {
    await place(
      page,
      `<div style="height:5000px">tall</div>
       <div id="panel" class="ql-win" style="left:0;top:0;width:200px;height:200px"><div class="ql-body"><div style="height:2000px"></div></div></div>`,
    );
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, 1500);
    await page.keyboard.press("End");
    await page.evaluate(() => window.scrollTo(0, 1000));
    expect(await page.evaluate(() => [window.scrollY, document.scrollingElement!.scrollTop])).toEqual([0, 0]);

    await page.mouse.move(100, 100);
    await page.mouse.wheel(0, 300);
    await expect
      .poll(() => page.evaluate(() => document.querySelector("#panel .ql-body")!.scrollTop))
      .toBeGreaterThan(0);
  });

  it("lets the mouse select text only inside editable fields", async () => {
    await place(
      page,
      `<p id="p" style="position:absolute;left:20px;top:20px;margin:0;font-size:20px">Some text to select</p>
       <input id="i" class="ui-input" value="editable text here" style="position:absolute;left:20px;top:80px;width:300px" />
       <textarea id="t" class="ui-input" style="position:absolute;left:20px;top:140px;width:300px">more editable text</textarea>`,
    );
    const drag = async (sel: string) => {
      const b = (await page.locator(sel).boundingBox())!;
      const y = b.y + Math.min(b.height / 2, 16);
      await page.mouse.move(b.x + 4, y);
      await page.mouse.down();
      await page.mouse.move(b.x + b.width - 4, y, { steps: 8 });
      await page.mouse.up();
    };
    await drag("#p");
    expect(await page.evaluate(() => window.getSelection()!.toString())).toBe("");
    for (const field of ["#i", "#t"]) {
      await drag(field);
      const selected = await page.evaluate((s) => {
        const f = document.querySelector<HTMLInputElement | HTMLTextAreaElement>(s)!;
        return f.selectionEnd! - f.selectionStart!;
      }, field);
      expect(selected, field).toBeGreaterThan(3);
    }
  });

  it("gives a bare button its parent's font and colour and the pointer cursor", async () => {
    await place(page, `<div style="font:italic 700 19px Georgia;color:rgb(1, 2, 3)"><button id="b">x</button></div>`);
    const s = await page.evaluate(() => {
      const c = getComputedStyle(document.getElementById("b")!);
      return [c.fontStyle, c.fontWeight, c.fontSize, c.fontFamily, c.color, c.cursor];
    });
    expect(s).toEqual(["italic", "700", "19px", "Georgia", "rgb(1, 2, 3)", "pointer"]);
  });
});

describe("buttons and cards", () => {
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await probe());
    await place(
      page,
      `<div style="position:absolute;inset:0;background:#fff"></div>
       <div style="position:absolute;left:40px;top:40px;display:flex;gap:20px;align-items:start">
         <button id="primary" class="ui-btn ui-btn-primary" style="width:120px">Primary</button>
         <button id="danger" class="ui-btn ui-btn-danger">Danger</button>
         <button id="off" class="ui-btn" disabled>Off</button>
         <button id="quiet" class="ui-btn ui-btn-quiet">Quiet</button>
       </div>
       <div id="card" class="ui-card" style="position:absolute;left:40px;top:200px;width:200px;height:120px"><div class="ui-card-body">x</div></div>`,
    );
  });

  afterAll(() => context?.close());

  // Along the top row the fill starts where the chamfer ends; for a card, the inner fill's row 1
  // starts one pixel further in than its chamfer, since the fill is inset by 1px.
  const firstMatch = async (sel: string, row: number, token: string, fromRight = false) => {
    const box = (await page.locator(sel).boundingBox())!;
    const colour = await rgbOf(page, await tokenColour(page, token));
    const image = await snapshot(page, { x: box.x, y: box.y, width: box.width, height: box.height });
    const y = fromRight ? image.height - 1 - row : row;
    for (let i = 0; i < image.width; i++) {
      const x = fromRight ? image.width - 1 - i : i;
      if (near(pixel(image, x, y), colour, 12)) return i;
    }
    return -1;
  };

  it("cuts the primary button's corners by 6px, the smaller of 6px and --cut", async () => {
    expect(await page.evaluate(() => getComputedStyle(document.getElementById("primary")!).clipPath)).toBe(
      "polygon(6px 0px, 100% 0px, 100% calc(100% - 6px), calc(100% - 6px) 100%, 0px 100%, 0px 6px)",
    );
    expect(await firstMatch("#primary", 0, "--primary")).toBe(6);
    expect(await firstMatch("#primary", 0, "--primary", true)).toBe(6);
  });

  it("cuts the card by 14px and its inner fill by 13px", async () => {
    const [outer, inner] = await page.evaluate(() => {
      const card = document.getElementById("card")!;
      return [getComputedStyle(card).clipPath, getComputedStyle(card, "::before").clipPath];
    });
    expect(outer).toBe(
      "polygon(14px 0px, 100% 0px, 100% calc(100% - 14px), calc(100% - 14px) 100%, 0px 100%, 0px 14px)",
    );
    expect(inner).toBe(
      "polygon(13px 0px, 100% 0px, 100% calc(100% - 13px), calc(100% - 13px) 100%, 0px 100%, 0px 13px)",
    );
    expect(await firstMatch("#card", 0, "--line")).toBe(14);
    expect((await firstMatch("#card", 1, "--surface")) - 1).toBe(13);
    expect(await firstMatch("#card", 0, "--line", true)).toBe(14);
    expect((await firstMatch("#card", 1, "--surface", true)) - 1).toBe(13);
  });

  it("draws a disabled button at half opacity with the default cursor, and hover does nothing to it", async () => {
    await page.hover("#off", { force: true });
    const s = await page.evaluate(() => {
      const c = getComputedStyle(document.getElementById("off")!);
      return [c.opacity, c.cursor];
    });
    expect(s).toEqual(["0.5", "default"]);
  });

  it.each([
    ["#danger", "--accent", "--text", "transparent"],
    ["#quiet", "--text", "transparent", "--hover"],
    ["#primary", "--primary-text", "--primary", "--primary"],
  ])("%s on hover: text %s, border %s, fill %s", async (sel, text, border, fill) => {
    await page.hover(sel);
    const resolve = async (v: string) => (v === "transparent" ? "rgba(0, 0, 0, 0)" : tokenColour(page, v));
    const s = await page.evaluate((q) => {
      const c = getComputedStyle(document.querySelector(q)!);
      return [c.color, c.borderTopColor, c.backgroundColor];
    }, sel);
    expect(s).toEqual([await resolve(text), await resolve(border), await resolve(fill)]);
    await page.mouse.move(1, 1);
  });

  it("brightens the hovered primary button by 12 %", async () => {
    await page.hover("#primary");
    expect(await page.evaluate(() => getComputedStyle(document.getElementById("primary")!).filter)).toBe(
      "brightness(1.12)",
    );
    await page.mouse.move(1, 1);
  });
});

describe("narrow viewport", () => {
  const markup = `
    <div class="ui-split" style="height:300px">
      <aside id="side" class="ui-sidebar">side</aside>
      <aside id="open" class="ui-sidebar open">open</aside>
      <main>main</main>
    </div>
    <div id="grid" class="ui-grid" style="width:680px"><div></div><div></div></div>
    <div id="hero" class="ui-hero"><div class="ui-hero-body"><h1 id="title" class="ui-hero-title">Hero</h1></div></div>
    <div id="pane" class="ui-pane"></div>
    <blockquote id="quote1" class="ui-quote" style="width:200px">one line</blockquote>
    <blockquote id="quote" class="ui-quote" style="width:200px">${"A long quotation that wraps over many lines. ".repeat(6)}</blockquote>`;

  const read = (page: Page) =>
    page.evaluate(() => {
      const cs = (id: string) => getComputedStyle(document.getElementById(id)!);
      return {
        side: cs("side").display,
        open: cs("open").display,
        openPosition: cs("open").position,
        columns: cs("grid").gridTemplateColumns.split(" ").length,
        hero: cs("hero").minHeight,
        title: cs("title").fontSize,
        pane: cs("pane").padding,
        quoteLines: Math.round(
          document.getElementById("quote")!.clientHeight / document.getElementById("quote1")!.clientHeight,
        ),
      };
    });

  it.each([
    [
      700,
      {
        side: "none",
        open: "flex",
        openPosition: "absolute",
        columns: 1,
        hero: "220px",
        title: "26px",
        pane: "12px",
        quoteLines: 4,
      },
    ],
    [
      701,
      {
        side: "flex",
        open: "flex",
        openPosition: "static",
        columns: 2,
        hero: "300px",
        title: "32px",
        pane: "16px 20px",
        quoteLines: 12,
      },
    ],
  ])("at a viewport %ipx wide", async (width, expected) => {
    const { context, page } = await probe({ width });
    await place(page, markup);
    expect(await read(page)).toEqual(expected);
    await context.close();
  });
});

describe("motion", () => {
  const markup = `
    <div class="ql-desk" style="height:400px">
      <section id="f" class="ql-win framed" style="left:0;top:0;width:100px;height:100px"><span class="corners"></span><div class="ql-body"></div></section>
    </div>
    <div style="position:relative;width:500px;height:10px"><div id="bar" class="ui-loading"></div></div>
    <button id="sw" class="ql-switch">Theme<span class="ql-knob"></span></button>`;

  const read = (page: Page) =>
    page.evaluate(() => {
      const f = document.getElementById("f")!;
      const body = f.querySelector(".ql-body")!;
      const seg = getComputedStyle(document.getElementById("bar")!, "::before");
      const sw = getComputedStyle(document.getElementById("sw")!);
      const knob = getComputedStyle(document.querySelector(".ql-knob")!, "::after");
      return {
        frame: getComputedStyle(f).transitionDuration,
        body: getComputedStyle(body).transitionDuration,
        segment: [seg.animationName, seg.opacity, seg.width],
        switch: [sw.transitionProperty, sw.transitionDuration],
        knob: [knob.transitionProperty, knob.transitionDuration],
      };
    });

  const moved = async (page: Page) => {
    await page.evaluate(() => {
      const f = document.getElementById("f")!;
      f.getBoundingClientRect();
      f.style.left = "300px";
    });
    return page.evaluate(() => document.getElementById("f")!.getBoundingClientRect().left);
  };

  it("glides frames, sweeps the loading bar and slides the knob without a preference", async () => {
    const { context, page } = await probe();
    await place(page, markup);
    expect(await read(page)).toEqual({
      frame: "0.48s, 0.48s, 0.48s, 0.48s, 0.25s, 0.2s",
      body: "0.15s, 0.15s",
      segment: ["ui-loading", "1", "150px"],
      switch: ["background, color", "0.45s, 0.45s"],
      knob: ["left", "0.35s"],
    });
    expect(await moved(page)).toBeLessThan(300);
    await context.close();
  });

  it("with reduced motion frames jump and the bar stands still at half opacity; the switch still animates", async () => {
    const { context, page } = await probe({ reducedMotion: "reduce" });
    await place(page, markup);
    expect(await read(page)).toEqual({
      frame: "0s",
      body: "0s",
      segment: ["none", "0.5", "500px"],
      switch: ["background, color", "0.45s, 0.45s"],
      knob: ["left", "0.35s"],
    });
    // The desk's own padding-free box starts at 0: a jump lands exactly on the new left.
    expect(await moved(page)).toBe(300);
    await context.close();
  });

  it("holds frames still while the desk is still", async () => {
    const { context, page } = await probe();
    await place(page, markup);
    await page.evaluate(() => document.querySelector(".ql-desk")!.classList.add("ql-still"));
    expect(await moved(page)).toBe(300);
    await context.close();
  });
});

describe("window layer", () => {
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    ({ context, page } = await probe());
    await place(
      page,
      `<button id="under" style="position:fixed;left:600px;top:500px;width:100px;height:50px">under</button>
       <div id="windows">
         <div id="max" class="win maximized" style="left:100px;top:80px;width:400px;height:300px"><div class="win-bar"><span class="title">t</span></div><div class="win-body"></div></div>
         <div id="min" class="win minimized" style="left:10px;top:10px;width:400px;height:300px"></div>
       </div>`,
    );
  });

  afterAll(() => context?.close());

  it("fills the layer with a maximized window, down to 40px above the bottom", async () => {
    expect(await page.locator("#max").boundingBox()).toEqual({ x: 0, y: 0, width: 1100, height: 660 });
    expect(await page.locator("#windows").boundingBox()).toEqual({ x: 0, y: 0, width: 1100, height: 660 });
  });

  it("hides a minimized window", async () => {
    expect(await page.evaluate(() => getComputedStyle(document.getElementById("min")!).display)).toBe("none");
  });

  it("passes clicks on empty parts of the layer to what lies beneath, and takes clicks on windows", async () => {
    await page.evaluate(() => document.getElementById("max")!.classList.remove("maximized"));
    const hits = await page.evaluate(() => [
      document.elementFromPoint(650, 520)?.id,
      document.elementFromPoint(200, 200)?.closest(".win")?.id,
    ]);
    expect(hits).toEqual(["under", "max"]);
    await page.evaluate(() => document.getElementById("max")!.classList.add("maximized"));
  });
});
