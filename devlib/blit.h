#pragma once
// Drawing a bitmap into the grey back planes, whatever the display mode.
//
// Bitmap format (bytes, no alignment):
//   0  origin x, signed, subtracted from the drawing x
//   1  origin y, subtracted from the drawing y in 8-bit arithmetic
//   2  H, the number of rows of every strip
//   3… strips, each a width byte W followed by H rows; W = 0 ends the bitmap.
// W compared as a signed byte: 1..8 and 128..255 give a narrow strip, 8 pixels wide,
// rows of three bytes A, B, K (bit 7 leftmost); 9..127 a wide strip, 16 pixels wide,
// rows of three little-endian words K, A, B (bit 15 leftmost). Wide strips follow each
// other 16 pixels apart; a narrow strip is always the last one drawn.
//
// Per pixel, a = b = k = 0 is transparent; anything else replaces all three planes with
// p0 = (a | b) & ~k, p1 = a, p2 = b, undithered. Pixels off the 128 x 64 screen are
// masked off, and no bit of an off-screen pixel or of a byte beside the screen changes.
//
// The bitmap is read only within the span given: a bitmap cut short ends where its
// bytes end, after the complete rows of the strip it was cut in (a script's string may
// be any length, so this bound is not the caller's to keep).

#include <cstdint>
#include <span>

#include "devlib/device.h"

namespace devlib {

// Only the low byte of y is used: y = 200 draws at row -56.
void scr_blit(Device& d, int16_t x, uint16_t y, std::span<const uint8_t> bitmap);

}  // namespace devlib
