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

export interface ReferenceCheck {
  differing: number;
  total: number;
  // Where the actual and the difference pictures went when the check failed.
  written?: { actual: string; difference: string };
}

// Compares a screenshot with its reference file; when more than `allowedShare` of the pixels
// differ, writes `<name>.actual.png` and `<name>.diff.png` into `outDir` for a person to look at.
export function checkAgainstReference(options: {
  name: string;
  png: Buffer;
  referenceFile: string;
  outDir: string;
  threshold: number;
  allowedShare: number;
}): ReferenceCheck {
  const diff = compareImages(decodePng(options.png), decodePng(readFileSync(options.referenceFile)), options.threshold);
  const result: ReferenceCheck = { differing: diff.differing, total: diff.total };
  if (diff.differing > diff.total * options.allowedShare) {
    mkdirSync(options.outDir, { recursive: true });
    const actual = path.join(options.outDir, `${options.name}.actual.png`);
    const difference = path.join(options.outDir, `${options.name}.diff.png`);
    writeFileSync(actual, options.png);
    writeFileSync(difference, encodePng(diff.picture));
    result.written = { actual, difference };
  }
  return result;
}
