// How large a picture's text is, in the picture's own pixels, as the picture
// itself says, so that the document check can tell how large that text is
// shown: its size times the width the picture is shown at over its own width.
//
// - A PNG says it in a tEXt chunk whose keyword is "Smallest font size": the
//   font size of its smallest text, in pixels of the PNG (a screenshot at a
//   device scale of 2 of text set at 12 px declares 24), or "none" where it
//   shows no text. The program that makes the PNG knows it and writes it
//   with declareFontSize; a PNG without it cannot be measured.
// - An SVG says it in its font-size attributes and properties, in its user
//   units, which its viewBox maps to its width.
"use strict";
const zlib = require("zlib");

const KEYWORD = "Smallest font size";
const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function isPng(bytes) {
  return bytes.length > SIGNATURE.length && bytes.subarray(0, SIGNATURE.length).equals(SIGNATURE);
}

// The chunks of a PNG: { type, data, start, end } with the byte range of each.
function chunks(png) {
  if (!isPng(png)) throw new Error("not a PNG");
  const found = [];
  for (let at = SIGNATURE.length; at + 12 <= png.length;) {
    const length = png.readUInt32BE(at);
    const end = at + 12 + length;
    found.push({ type: png.toString("latin1", at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length), start: at, end });
    at = end;
  }
  return found;
}

function textChunk(keyword, text) {
  const body = Buffer.concat([Buffer.from("tEXt", "latin1"), Buffer.from(`${keyword}\0${text}`, "latin1")]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length - 4);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(body));
  return Buffer.concat([length, body, crc]);
}

// The PNG `png` with its smallest font size declared as `size` pixels (or
// "none"), in place of any it declared before.
function declareFontSize(png, size) {
  if (size !== "none" && !(Number.isFinite(size) && size > 0)) throw new Error(`no font size: ${size}`);
  const kept = chunks(png).filter((chunk) => !(chunk.type === "tEXt" && chunk.data.toString("latin1").startsWith(`${KEYWORD}\0`)));
  const [header, ...rest] = kept.map((chunk) => png.subarray(chunk.start, chunk.end));
  const text = textChunk(KEYWORD, size === "none" ? "none" : String(Math.round(size * 100) / 100));
  return Buffer.concat([SIGNATURE, header, text, ...rest]);
}

// What a PNG declares: a size in its pixels, "none", or null where it says nothing.
function declaredFontSize(png) {
  for (const chunk of chunks(png)) {
    const text = chunk.data.toString("latin1");
    if (chunk.type !== "tEXt" || !text.startsWith(`${KEYWORD}\0`)) continue;
    const value = text.slice(KEYWORD.length + 1).trim();
    if (value === "none") return "none";
    const size = Number(value);
    return Number.isFinite(size) && size > 0 ? size : null;
  }
  return null;
}

// An SVG's smallest font size in its user units, its width in them (its
// viewBox's), or null where it sets no font size.
function svgFontSize(svg) {
  const sizes = [...svg.matchAll(/font-size\s*(?:=\s*["']|:\s*)([\d.]+)(?:px)?/g)].map((match) => Number(match[1]));
  if (sizes.length === 0) return null;
  const viewBox = svg.match(/viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)/);
  const width = svg.match(/<svg\b[^>]*\swidth\s*=\s*["']([\d.]+)(?:px)?["']/);
  return { size: Math.min(...sizes), width: viewBox ? Number(viewBox[1]) : width ? Number(width[1]) : null };
}

module.exports = { KEYWORD, declareFontSize, declaredFontSize, isPng, svgFontSize };
