#pragma once
// Vertical and horizontal runs and straight lines. The runs write the grey back planes
// whatever the display mode; scr_line looks at the mono flag. Nothing is clipped:
// callers keep x in 0..127, y in 0..63, y1 <= y2 and x1 <= x2.

#include <cstdint>

#include "devlib/device.h"

namespace devlib {

// Rows y1..y2 of column x, drawn from y2 upwards in phase B (odd pixels take the dither
// table's even bits). Colour in the low byte; codes above 5 draw nothing.
void scr_vline(Device& d, int16_t x, int16_t y1, int16_t y2, uint16_t colour);
void scr_vline_c0(Device& d, int16_t x, int16_t y1, int16_t y2);
void scr_vline_c1(Device& d, int16_t x, int16_t y1, int16_t y2);
void scr_vline_c2(Device& d, int16_t x, int16_t y1, int16_t y2);
void scr_vline_c3(Device& d, int16_t x, int16_t y1, int16_t y2);
void scr_vline_c4(Device& d, int16_t x, int16_t y1, int16_t y2);
void scr_vline_c5(Device& d, int16_t x, int16_t y1, int16_t y2);

// Columns x1..x2 of row y, byte by byte. The two end bytes are in phase A; the whole
// bytes between them are in phase B for codes 1 and 3 and in phase A for code 2.
// Codes above 5 draw nothing; 5 and every negative code invert.
void scr_hline(Device& d, int16_t x1, int16_t x2, int16_t y, int16_t colour);
// scr_hline on each row from y1 down to y2 (none when y1 > y2), in one call.
void scr_hline_rows(Device& d, int16_t x1, int16_t x2, int16_t y1, int16_t y2, int16_t colour);

// A line with both end points drawn. In grey mode a vertical or horizontal line is a
// run (a horizontal one takes the colour byte as signed, so 128..255 invert); otherwise
// (and always in mono mode, where colour is the page) it is plotted point by point with
// an error term, stepping the minor coordinate only when the error exceeds the major
// length, so the two directions of a line can light different pixels. A two-pixel
// diagonal, where that rule would never step, is its two end points.
void scr_line(Device& d, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);

}  // namespace devlib
