#include "scriptapi/text8.h"

#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"

namespace scriptapi {

namespace {

uint16_t rotate_right16(uint16_t value, unsigned count) {
    count &= 15;
    return count == 0 ? value : uint16_t((value >> count) | (value << (16 - count)));
}

// Combines one 16-pixel word of one plane with the glyph row. The word's high byte is
// the plane byte holding pixel x, its low byte the byte to its right.
uint16_t combine(uint16_t word, uint16_t glyph, uint16_t clear, uint8_t flags) {
    if (flags & TEXT8_OPAQUE) return uint16_t((word & clear) | glyph);
    if (flags & TEXT8_XOR) return uint16_t(word ^ glyph);
    return uint16_t(word | glyph);
}

// One glyph row at pixel (x, row): x < 128, row < 64. The right byte of the word is
// left alone at the right edge, where it would be the next row's leftmost byte.
void draw_glyph_row(platform::Memory& mem, uint32_t plane0, int x, int row, uint8_t bits,
                    uint8_t flags) {
    unsigned shift = unsigned(x) & 7;
    uint16_t glyph = uint16_t((bits << 8) >> shift);
    uint16_t clear = rotate_right16(0x01FF, shift);
    int column_byte = x / 8;
    bool right_byte_on_screen = column_byte + 1 < devlib::SCREEN_WIDTH / 8;
    uint32_t left = uint32_t(devlib::PAGE_BYTES - 1 - devlib::GREY_ROW_BYTES * row - column_byte);
    for (uint32_t plane = 0; plane < 3; ++plane) {
        uint32_t at = plane0 + plane * devlib::PLANE_STRIDE + left;
        uint16_t word = uint16_t(mem.read8(at) << 8);
        if (right_byte_on_screen) word |= mem.read8(at - 1);
        word = combine(word, glyph, clear, flags);
        mem.write8(at, uint8_t(word >> 8));
        if (right_byte_on_screen) mem.write8(at - 1, uint8_t(word));
    }
}

void draw_glyph(devlib::Device& d, uint32_t plane0, int x, int y, uint8_t c, uint8_t flags) {
    if (x >= devlib::SCREEN_WIDTH) return;
    uint32_t glyph_at = platform::linear(platform::SYSTEM_FONT_SEG, uint16_t(8 * c));
    for (int k = 0; k < 8; ++k) {
        int row = y + k;
        if (row >= devlib::SCREEN_HEIGHT) break;
        draw_glyph_row(d.mem(), plane0, x, row, d.mem().read8(glyph_at + k), flags);
    }
}

}  // namespace

void scr_text8(devlib::Device& d, uint16_t x, uint16_t y, const char* text, uint8_t flags,
               uint16_t plane0_seg) {
    // Positions are kept wide so that cell positions far outside the picture stay far
    // outside instead of wrapping back onto it.
    int px = x, py = y;
    if (flags & TEXT8_CELL) {
        px *= TEXT8_ADVANCE;
        py *= 8;
    }
    uint32_t plane0 = platform::linear(plane0_seg, 0);
    for (const char* p = text; *p != 0; ++p) {
        draw_glyph(d, plane0, px, py, uint8_t(*p), flags);
        px += TEXT8_ADVANCE;
        if (px > TEXT8_LAST_X) {
            px = 0;
            py += 8;
            if (py > TEXT8_LAST_LINE_Y) return;
        }
    }
}

}  // namespace scriptapi
