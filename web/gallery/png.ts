// PNG pictures for the browser suites: decoding Chromium's screenshots and comparing them with
// references, through pngjs and pixelmatch.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";

export interface Image {
  width: number;
  height: number;
  data: Uint8Array; // RGBA, row-major
}

// Any PNG (grey, RGB, palette, 16-bit, interlaced) as 8-bit RGBA.
export function decodePng(file: Buffer): Image {
  const png = PNG.sync.read(file);
  return { width: png.width, height: png.height, data: png.data };
}

export function encodePng(image: Image): Buffer {
  const png = new PNG({ width: image.width, height: image.height });
  png.data = Buffer.from(image.data.buffer, image.data.byteOffset, image.data.byteLength);
  return PNG.sync.write(png);
}

export function pixel(image: Image, x: number, y: number): [number, number, number] {
  const i = (y * image.width + x) * 4;
  return [image.data[i]!, image.data[i + 1]!, image.data[i + 2]!];
}

export interface Difference {
  differing: number; // pixels that differ beyond the threshold, anti-aliasing not counted
  total: number;
  picture: Image; // the actual image faded, differing pixels in red, anti-aliased ones in yellow
}

// `threshold` is pixelmatch's perceptual one (0 to 1): 0.06 lets a grey step of about 16 of 255 pass.
export function compareImages(actual: Image, expected: Image, threshold: number): Difference {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    throw new Error(
      `size ${actual.width}x${actual.height} differs from the reference's ${expected.width}x${expected.height}`,
    );
  }
  const picture = new Uint8Array(actual.data.length);
  const differing = pixelmatch(actual.data, expected.data, picture, actual.width, actual.height, { threshold });
  return {
    differing,
    total: actual.width * actual.height,
    picture: { width: actual.width, height: actual.height, data: picture },
  };
}

export interface Region {
  name: string;
  left: number;
  top: number;
  width: number;
  height: number;
}

// The differing pixels of each region (a pixel in several counts in each; one in none counts in
// "elsewhere"), antialiasing not counted.
export function differingByRegion(
  actual: Image,
  expected: Image,
  threshold: number,
  regions: readonly Region[],
): Map<string, number> {
  const mask = new Uint8Array(actual.data.length);
  pixelmatch(actual.data, expected.data, mask, actual.width, actual.height, {
    threshold,
    diffMask: true,
    diffColor: [255, 0, 0],
    aaColor: [0, 0, 255],
  });
  const counts = new Map<string, number>([...regions.map((r) => [r.name, 0] as [string, number]), ["elsewhere", 0]]);
  for (let y = 0; y < actual.height; y++) {
    for (let x = 0; x < actual.width; x++) {
      const i = (y * actual.width + x) * 4;
      if (mask[i + 3] === 0 || mask[i] !== 255 || mask[i + 2] !== 0) continue;
      const inside = regions.filter((r) => x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height);
      for (const r of inside.length > 0 ? inside : [{ name: "elsewhere" }]) counts.set(r.name, counts.get(r.name)! + 1);
    }
  }
  return counts;
}

export interface ReferenceCheck {
  differing: number;
  total: number;
  // The regions with more differing pixels than allowed, "name: count".
  over: string[];
  // Where the actual and the difference pictures went when the check failed.
  written?: { actual: string; difference: string };
}

// Compares a screenshot with its reference file, region by region: when any region (the rest of
// the picture counting as one) has more than `allowance` differing pixels, writes
// `<name>.actual.png` and `<name>.diff.png` into `outDir` for a person to look at. A share of the
// whole picture would let a small region's regression hide in a large picture's allowance.
export function checkAgainstReference(options: {
  name: string;
  png: Buffer;
  referenceFile: string;
  outDir: string;
  threshold: number;
  allowance: number;
  regions?: readonly Region[];
}): ReferenceCheck {
  const actual = decodePng(options.png);
  const expected = decodePng(readFileSync(options.referenceFile));
  const diff = compareImages(actual, expected, options.threshold);
  const counts = differingByRegion(actual, expected, options.threshold, options.regions ?? []);
  const over = [...counts].filter(([, count]) => count > options.allowance).map(([name, count]) => `${name}: ${count}`);
  const result: ReferenceCheck = { differing: diff.differing, total: diff.total, over };
  if (over.length > 0) {
    mkdirSync(options.outDir, { recursive: true });
    const written = path.join(options.outDir, `${options.name}.actual.png`);
    const difference = path.join(options.outDir, `${options.name}.diff.png`);
    writeFileSync(written, options.png);
    writeFileSync(difference, encodePng(diff.picture));
    result.written = { actual: written, difference };
  }
  return result;
}
