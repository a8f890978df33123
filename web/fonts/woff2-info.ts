// Reads the identity of a WOFF2 font: its version string, head revision and variation axes.
// Used by the font checks to prove that the shipped files carry the intended typeface versions.
import { brotliDecompressSync } from "node:zlib";

export interface FontAxis {
  tag: string;
  min: number;
  default: number;
  max: number;
}

export interface FontInfo {
  family: string; // name ID 1
  version: string; // name ID 5, e.g. "Version 4.001;git-…"
  revision: number; // head.fontRevision, 16.16 fixed
  axes: FontAxis[]; // fvar, empty for a static font
  flavor: string; // sfnt version: "\0\x01\0\0" for TrueType outlines, "OTTO" for CFF
  glyphs: number; // maxp.numGlyphs
}

// The 63 tags that a WOFF2 directory entry may name by index (flags & 63).
const KNOWN_TAGS =
  "cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF  VORG EBDT EBLC gasp hdmx kern LTSH PCLT VDMX vhea vmtx BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR CPAL SVG  sbix acnt avar bdat bloc bsln cvar fdsc feat fmtx fvar gvar hsty just lcar mort morx opbd prop trak Zapf Silf Glat Gloc Feat Sill"
    .match(/.{4}\s?/g)!
    .map((t) => t.slice(0, 4));

function readBase128(buf: Buffer, at: { pos: number }): number {
  let value = 0;
  for (let i = 0; i < 5; i++) {
    const byte = buf[at.pos++]!;
    value = value * 128 + (byte & 0x7f);
    if ((byte & 0x80) === 0) return value;
  }
  throw new Error("bad UIntBase128");
}

function fixed(buf: Buffer, offset: number): number {
  return buf.readInt32BE(offset) / 65536;
}

// name table: prefer the Windows Unicode record (3,1,0x409), fall back to the Mac Roman one.
function readName(table: Buffer, id: number): string {
  const count = table.readUInt16BE(2);
  const strings = table.readUInt16BE(4);
  let mac: string | undefined;
  for (let i = 0; i < count; i++) {
    const rec = 6 + i * 12;
    const platform = table.readUInt16BE(rec);
    const language = table.readUInt16BE(rec + 4);
    if (table.readUInt16BE(rec + 6) !== id) continue;
    const length = table.readUInt16BE(rec + 8);
    const start = strings + table.readUInt16BE(rec + 10);
    const raw = table.subarray(start, start + length);
    if (platform === 3 && language === 0x409) return raw.swap16().toString("utf16le");
    if (platform === 1) mac ??= raw.toString("latin1");
  }
  return mac ?? "";
}

export function readWoff2Info(file: Buffer): FontInfo {
  if (file.toString("latin1", 0, 4) !== "wOF2") throw new Error("not a WOFF2 file");
  const flavor = file.toString("latin1", 4, 8);
  const numTables = file.readUInt16BE(12);
  const totalCompressed = file.readUInt32BE(20);
  const at = { pos: 48 };
  const entries: { tag: string; offset: number; length: number }[] = [];
  let offset = 0;
  for (let i = 0; i < numTables; i++) {
    const flags = file[at.pos++]!;
    let tag: string;
    if ((flags & 63) === 63) {
      tag = file.toString("latin1", at.pos, at.pos + 4);
      at.pos += 4;
    } else {
      tag = KNOWN_TAGS[flags & 63]!;
    }
    const origLength = readBase128(file, at);
    const version = flags >> 6;
    // glyf and loca are transformed unless version 3; every other table only when version is not 0.
    const transformed = tag === "glyf" || tag === "loca" ? version !== 3 : version !== 0;
    const length = transformed ? readBase128(file, at) : origLength;
    entries.push({ tag, offset, length });
    offset += length;
  }
  if (flavor === "ttcf") throw new Error("font collections are not supported");
  const data = brotliDecompressSync(file.subarray(at.pos, at.pos + totalCompressed));
  const table = (tag: string): Buffer | undefined => {
    const e = entries.find((x) => x.tag === tag);
    return e && data.subarray(e.offset, e.offset + e.length);
  };

  const name = table("name");
  const head = table("head");
  const maxp = table("maxp");
  if (!name || !head || !maxp) throw new Error("font lacks name, head or maxp");

  const axes: FontAxis[] = [];
  const fvar = table("fvar");
  if (fvar) {
    const axesOffset = fvar.readUInt16BE(4);
    const axisCount = fvar.readUInt16BE(8);
    const axisSize = fvar.readUInt16BE(10);
    for (let i = 0; i < axisCount; i++) {
      const a = axesOffset + i * axisSize;
      axes.push({
        tag: fvar.toString("latin1", a, a + 4),
        min: fixed(fvar, a + 4),
        default: fixed(fvar, a + 8),
        max: fixed(fvar, a + 12),
      });
    }
  }

  return {
    family: readName(name, 1),
    version: readName(name, 5),
    revision: fixed(head, 4),
    axes,
    flavor,
    glyphs: maxp.readUInt16BE(4),
  };
}
