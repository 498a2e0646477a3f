/*
 * Draws and reads one pixel, either as dithered bits in the three grey back planes or as a single
 * bit of a mono page. The grey routines turn the coordinates into a byte offset and a mask, then
 * work on that same bit in each plane. scr_plot reads the mono flag on each call and hands the
 * pixel to one path or the other.
 */
#include "devlib/pixels.h"

#include "devlib/planes.h"

namespace devlib {
namespace {

void put_phase_a(Device& d, int16_t x, int16_t y, uint8_t code) {
    BackPlanes planes(d);
    const PhasePair& pair = PHASE_A[code];
    put_bits(planes, grey_offset(x, y), pixel_mask(x), is_odd_pixel(x, y) ? pair.odd : pair.even);
}

platform::FarPtr mono_byte(int16_t x, int16_t y, uint16_t page) {
    uint16_t seg = uint16_t(SCREEN_SEG + PAGE_PARAGRAPHS * page);
    return {seg, platform::mono_offset(x, y)};
}

int mono_bit(int16_t x) {
    // x = 0 gives bit 7, and x = 10 gives 117 & 7 = bit 5.
    return (127 - x) & 7;
}

}  // namespace

void scr_pixel_c0(Device& d, int16_t x, int16_t y) {
    put_phase_a(d, x, y, COLOUR_WHITE);
}
void scr_pixel_c1(Device& d, int16_t x, int16_t y) {
    put_phase_a(d, x, y, COLOUR_LIGHT_GREY);
}
void scr_pixel_c2(Device& d, int16_t x, int16_t y) {
    put_phase_a(d, x, y, COLOUR_MID_GREY);
}
void scr_pixel_c3(Device& d, int16_t x, int16_t y) {
    put_phase_a(d, x, y, COLOUR_DARK_GREY);
}
void scr_pixel_c4(Device& d, int16_t x, int16_t y) {
    put_phase_a(d, x, y, COLOUR_BLACK);
}
void scr_pixel_c5(Device& d, int16_t x, int16_t y) {
    BackPlanes planes(d);
    flip_bits(planes, grey_offset(x, y), pixel_mask(x));
}

void scr_pixel(Device& d, int16_t x, int16_t y, uint16_t colour) {
    uint8_t code = uint8_t(colour);
    if (code == COLOUR_INVERT) {
        scr_pixel_c5(d, x, y);
    } else if (code < COLOUR_INVERT) {
        put_phase_a(d, x, y, code);
    }
}

uint8_t scr_getpixel(Device& d, int16_t x, int16_t y) {
    BackPlanes planes(d);
    uint16_t offset = grey_offset(x, y);
    uint8_t mask = pixel_mask(x);
    int p0 = (planes.at(0, offset) & mask) != 0;
    int p1 = (planes.at(1, offset) & mask) != 0;
    int p2 = (planes.at(2, offset) & mask) != 0;
    // Either dither phase gives the code back: mid grey is 1, 0, 1 or 0, 1, 0, and both sum to 2.
    return uint8_t(p0 + 2 * p1 + p2);
}

void mono_setpixel(Device& d, int16_t x, int16_t y, uint16_t page, uint16_t value) {
    platform::FarPtr byte = mono_byte(x, y, page);
    int bit = mono_bit(x);
    uint8_t v = uint8_t(value);
    // With v = 3 and bit = 2 this is 0x0C, so values above 1 reach neighbouring pixels. The & 7
    // turns a shift by 8 into 0 for bit 0, leaving v unchanged.
    uint8_t rotated = uint8_t((v << bit) | (v >> ((8 - bit) & 7)));
    uint8_t old = d.mem().read8(byte);
    d.mem().write8(byte, uint8_t((old & ~(1u << bit)) | rotated));
}

uint8_t mono_getpixel(Device& d, int16_t x, int16_t y, uint16_t page) {
    return uint8_t((d.mem().read8(mono_byte(x, y, page)) >> mono_bit(x)) & 1);
}

void scr_plot(Device& d, int16_t x, int16_t y, uint16_t colour) {
    if (d.mode.mono) {
        mono_setpixel(d, x, y, colour, 1);
    } else {
        scr_pixel(d, x, y, colour);
    }
}

}  // namespace devlib
