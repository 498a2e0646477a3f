#pragma once
// Single pixels. The scr_ routines write or read the grey back planes whatever the
// display mode; the mono_ routines a pixel bit of a one-bit screen page; scr_plot picks
// by the mono flag. None of them checks its coordinates: callers keep x in 0..127,
// y in 0..63 and pages in 0..6.

#include <cstdint>

#include "devlib/device.h"

namespace devlib {

// Phase A: an odd pixel ((x & 1) differs from (y & 1)) takes the dither table's odd bits.
void scr_pixel(Device& d, int16_t x, int16_t y, uint16_t colour);  // low byte; > 5 nothing
void scr_pixel_c0(Device& d, int16_t x, int16_t y);
void scr_pixel_c1(Device& d, int16_t x, int16_t y);
void scr_pixel_c2(Device& d, int16_t x, int16_t y);
void scr_pixel_c3(Device& d, int16_t x, int16_t y);
void scr_pixel_c4(Device& d, int16_t x, int16_t y);
void scr_pixel_c5(Device& d, int16_t x, int16_t y);

// p0 + 2 * p1 + p2 of the pixel: 0..4.
uint8_t scr_getpixel(Device& d, int16_t x, int16_t y);

// Clears the pixel's bit in the page, then ORs in the low byte of value rotated left by
// the bit number (so 0 and 1 set the pixel to that value).
void mono_setpixel(Device& d, int16_t x, int16_t y, uint16_t page, uint16_t value);
uint8_t mono_getpixel(Device& d, int16_t x, int16_t y, uint16_t page);

// Mono mode: sets the pixel in the page numbered by colour; grey mode: scr_pixel.
void scr_plot(Device& d, int16_t x, int16_t y, uint16_t colour);

}  // namespace devlib
