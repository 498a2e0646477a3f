#pragma once
// Whole-picture fills and filled boxes on the grey back planes.

#include <cstdint>

#include "devlib/device.h"

namespace devlib {

// Fills the back picture with the colour in the low byte; codes above 5 do nothing.
void scr_fill(Device& d, uint16_t colour);
// The whole-picture fills: every pixel gets its phase-A bits (5 inverts every bit).
void scr_fill_c0(Device& d);
void scr_fill_c1(Device& d);
void scr_fill_c2(Device& d);
void scr_fill_c3(Device& d);
void scr_fill_c4(Device& d);
void scr_fill_c5(Device& d);

// Fills x1..x2 by y1..y2, corners included (x1 <= x2, y1 <= y2, on the screen). A box at
// least four times as tall as it is wide, less three rows, is drawn as column runs
// (phase B, colour's low byte), any other as row runs (colour's low byte sign-extended),
// so the dither of a grey box depends on its shape.
void scr_box(Device& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

}  // namespace devlib
