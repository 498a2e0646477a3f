// Pictures of the LCD as the browser tests compare them: native nimbaro's PGM screenshot
// (grey, 0 black .. 255 white) against the canvas (the same pixels tinted as the window
// shows them). They match when every grey of the screenshot has one colour on the canvas
// and every colour one grey, pixel for pixel, with white paper in the LCD's paper tint.
"use strict";
const assert = require("node:assert");

const WIDTH = 128;
const HEIGHT = 64;
const PAPER = "200,208,190";

function readPgm(bytes) {
  const header = bytes.toString("latin1", 0, 32).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, "not a binary PGM");
  const [text, width, height] = header;
  return { width: Number(width), height: Number(height), grey: bytes.subarray(text.length) };
}

function comparePictures(rgba, pgm, what) {
  assert.strictEqual(pgm.width, WIDTH, what);
  assert.strictEqual(pgm.height, HEIGHT, what);
  assert.strictEqual(rgba.length, WIDTH * HEIGHT * 4, what);
  const colourOf = new Map();
  const greyOf = new Map();
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const grey = pgm.grey[i];
    const colour = rgba.slice(4 * i, 4 * i + 3).join(",");
    const at = `${what}: pixel ${i % WIDTH},${Math.floor(i / WIDTH)}`;
    if (!colourOf.has(grey)) colourOf.set(grey, colour);
    if (!greyOf.has(colour)) greyOf.set(colour, grey);
    assert.strictEqual(colour, colourOf.get(grey), `${at} is ${colour}, other pixels of grey ${grey} are ${colourOf.get(grey)}`);
    assert.strictEqual(grey, greyOf.get(colour), `${at}: colour ${colour} stands for greys ${greyOf.get(colour)} and ${grey}`);
    assert.strictEqual(rgba[4 * i + 3], 255, `${at} is not opaque`);
  }
  if (colourOf.has(255)) assert.strictEqual(colourOf.get(255), PAPER, `${what}: white is not the paper's tint`);
  assert.ok(colourOf.size >= 2, `${what}: a picture of one colour shows nothing`);
}

module.exports = { readPgm, comparePictures };
