// @vitest-environment node
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { PNG } from "pngjs";
import { afterEach, describe, expect, it } from "vitest";

import { checkAgainstReference, compareImages, decodePng, encodePng, pixel, type Image } from "./png";

// A 6 x 4 picture of flat grey with a darker square in the middle.
function picture(centre: number): Image {
  const data = new Uint8Array(6 * 4 * 4);
  for (let i = 0; i < 24; i++) {
    const x = i % 6;
    const y = Math.floor(i / 6);
    const value = x >= 2 && x < 4 && y >= 1 && y < 3 ? centre : 200;
    data.set([value, value, value, 255], i * 4);
  }
  return { width: 6, height: 4, data };
}

describe("PNG pictures", () => {
  const folders: string[] = [];
  const folder = () => {
    const made = mkdtempSync(path.join(tmpdir(), "mirzu-png-"));
    folders.push(made);
    return made;
  };
  afterEach(() => folders.splice(0).forEach((made) => rmSync(made, { recursive: true, force: true })));

  it("reads back what it writes, and reads RGB and grey files as RGBA", () => {
    const image = picture(60);
    expect(decodePng(encodePng(image))).toEqual({ width: 6, height: 4, data: Buffer.from(image.data) });

    for (const colorType of [0, 2] as const) {
      const png = new PNG({ width: 2, height: 1, colorType, inputColorType: 6, inputHasAlpha: true });
      png.data = Buffer.from([10, 10, 10, 255, 90, 90, 90, 255]);
      const decoded = decodePng(PNG.sync.write(png, { colorType, inputColorType: 6 }));
      expect([pixel(decoded, 0, 0), pixel(decoded, 1, 0)]).toEqual([
        [10, 10, 10],
        [90, 90, 90],
      ]);
    }
  });

  it("counts the pixels that differ beyond the threshold and marks them in red", () => {
    expect(compareImages(picture(60), picture(60), 0.06).differing).toBe(0);
    expect(compareImages(picture(196), picture(200), 0.06).differing).toBe(0);
    const diff = compareImages(picture(60), picture(200), 0.06);
    expect(diff.differing).toBe(4);
    expect(diff.total).toBe(24);
    expect(pixel(diff.picture, 2, 1)).toEqual([255, 0, 0]);
    expect(pixel(diff.picture, 0, 0)).not.toEqual([255, 0, 0]);
    expect(() => compareImages(picture(60), { width: 4, height: 6, data: picture(60).data }, 0.06)).toThrow(
      "size 6x4 differs from the reference's 4x6",
    );
  });

  it("writes the actual and the difference pictures only when a check fails", () => {
    const out = folder();
    const reference = path.join(folder(), "ref.png");
    writeFileSync(reference, encodePng(picture(200)));
    const options = { referenceFile: reference, outDir: out, threshold: 0.06, allowance: 2 };

    const same = checkAgainstReference({ ...options, name: "same", png: encodePng(picture(200)) });
    expect(same).toEqual({ differing: 0, total: 24, over: [] });
    expect(existsSync(path.join(out, "same.diff.png"))).toBe(false);

    const changed = encodePng(picture(60));
    const failed = checkAgainstReference({ ...options, name: "changed", png: changed });
    expect(failed.differing).toBe(4);
    expect(failed.written).toEqual({
      actual: path.join(out, "changed.actual.png"),
      difference: path.join(out, "changed.diff.png"),
    });
    expect(readFileSync(failed.written!.actual)).toEqual(changed);
    const difference = decodePng(readFileSync(failed.written!.difference));
    expect(pixel(difference, 3, 2)).toEqual([255, 0, 0]);
  });
});

// The browser comparison on Chromium's own picture of the home view (the committed reference): the
// regressions that a share of the whole picture let through must fail, rasterisation noise not.
describe("the region check on a real screen", () => {
  const referenceFile = path.join(path.dirname(new URL(import.meta.url).pathname), "../e2e/reference/home-paper.png");
  const reference = decodePng(readFileSync(referenceFile));
  const regions = [
    { name: "title bar", left: 0, top: 0, width: 1100, height: 36 },
    { name: "status bar", left: 0, top: 672, width: 1100, height: 28 },
    { name: "frame 1", left: 14, top: 50, width: 380, height: 608 },
  ];
  const options = {
    referenceFile,
    outDir: mkdtempSync(path.join(tmpdir(), "mirzu-regions-")),
    threshold: 0.06,
    allowance: 8,
    regions,
  };
  const mutated = (change: (image: Image) => void) => {
    const copy = { ...reference, data: new Uint8Array(reference.data) };
    change(copy);
    return encodePng(copy);
  };
  const paint = (
    image: Image,
    left: number,
    top: number,
    width: number,
    height: number,
    rgb: (old: [number, number, number]) => [number, number, number],
  ) => {
    for (let y = top; y < top + height; y++)
      for (let x = left; x < left + width; x++) image.data.set(rgb(pixel(image, x, y)), (y * image.width + x) * 4);
  };

  it.each([
    // A square of the title bar recoloured: 7 x 7 of a window button turned blue.
    ["a recoloured title-bar square", (i: Image) => paint(i, 1036, 14, 7, 7, () => [40, 60, 200])],
    // The version characters in the status bar erased to the bar's ground.
    ["erased version characters", (i: Image) => paint(i, 869, 680, 35, 14, () => pixel(i, 865, 686))],
    // The breadcrumb's accent lost: its ink greyed at the same luma.
    [
      "a lost accent colour",
      (i: Image) =>
        paint(i, 39, 75, 110, 14, ([r, g, b]) => {
          const grey = Math.round(0.299 * r + 0.587 * g + 0.114 * b);
          return grey > 200 ? [r, g, b] : [grey, grey, grey];
        }),
    ],
  ] as const)("fails %s", (name, change) => {
    const result = checkAgainstReference({ ...options, name: name.replace(/ /g, "-"), png: mutated(change) });
    expect(result.over).not.toEqual([]);
  });

  it("passes noise: every channel two levels off and a few stray pixels in each region", () => {
    const png = mutated((i) => {
      for (let k = 0; k < i.data.length; k += 4)
        for (let c = 0; c < 3; c++) i.data[k + c] = Math.max(0, i.data[k + c]! - 2);
      for (const [x, y] of [
        [500, 10],
        [600, 690],
        [200, 300],
        [800, 400],
      ] as const)
        paint(i, x, y, 2, 2, () => [0, 0, 0]);
    });
    expect(checkAgainstReference({ ...options, name: "noise", png }).over).toEqual([]);
  });
});
