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
    const options = { referenceFile: reference, outDir: out, threshold: 0.06, allowedShare: 0.1 };

    const same = checkAgainstReference({ ...options, name: "same", png: encodePng(picture(200)) });
    expect(same).toEqual({ differing: 0, total: 24 });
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
