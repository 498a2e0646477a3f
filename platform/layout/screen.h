#pragma once
// Screen memory and the LCD controller's ports: where the seven screen pages lie, how a
// pixel maps to a byte in the two layouts the controller reads, and the port values
// that switch it. The LCD model, the DOS console, the drawing routines and the front
// end's picture files all take these from here.
//
// Seven 1024-byte pages lie back to back from 1A20:0000. In grey mode pages 0/2/4 are
// the front planes the LCD shows and pages 1/3/5 the back planes drawing writes; the
// same byte of the three planes lies 2048 bytes apart.

#include <cstdint>

#include "platform/memory/far_ptr.h"

namespace platform {

constexpr int SCREEN_WIDTH = 128;
constexpr int SCREEN_HEIGHT = 64;

constexpr uint16_t SCREEN_SEG = 0x1A20;
constexpr uint16_t PAGE_PARAGRAPHS = 0x40;
constexpr uint32_t PAGE_BYTES = 1024;
constexpr int PAGE_COUNT = 7;
constexpr uint32_t SCREEN_LINEAR = linear(SCREEN_SEG, 0);  // 0x1A200: page 0
static_assert(PAGE_BYTES == 16u * PAGE_PARAGRAPHS);
static_assert(PAGE_BYTES * 8 == uint32_t(SCREEN_WIDTH * SCREEN_HEIGHT));

constexpr uint32_t page_linear(int n) {
    return SCREEN_LINEAR + PAGE_BYTES * uint32_t(n);
}

constexpr int PLANE_COUNT = 3;
constexpr uint32_t PLANE_STRIDE = 2 * PAGE_BYTES;
constexpr uint16_t GREY_ROW_BYTES = SCREEN_WIDTH / 8;
constexpr uint32_t GREY_PICTURE_BYTES = PLANE_COUNT * PAGE_BYTES;
constexpr uint16_t FRONT_PLANE0_SEG = SCREEN_SEG;
constexpr uint16_t BACK_PLANE0_SEG = SCREEN_SEG + PAGE_PARAGRAPHS;
constexpr uint32_t FRONT_PLANE0 = linear(FRONT_PLANE0_SEG, 0);  // 0x1A200
constexpr uint32_t BACK_PLANE0 = linear(BACK_PLANE0_SEG, 0);    // 0x1A600

constexpr uint32_t back_plane(int k) {
    return BACK_PLANE0 + PLANE_STRIDE * uint32_t(k);
}
constexpr uint32_t front_plane(int k) {
    return FRONT_PLANE0 + PLANE_STRIDE * uint32_t(k);
}

// Both layouts keep a pixel at bit 0x80 >> (x & 7) of its byte: the leftmost pixel of a
// byte is bit 7. Offsets are computed in 16 bits, as the device computes them, so the
// drawing routines get the device's result for any coordinate; on the screen they are
// the formulas in the comments.

// Mono layout, column-major from the end: 64 * (15 - x / 8) + (63 - y).
constexpr uint16_t mono_offset(int16_t x, int16_t y) {
    return uint16_t((63 - y) + 64 * (uint16_t(127 - x) >> 3));
}
// Grey layout, one plane, row-major from the end: 1023 - 16 * y - x / 8, with x / 8 an
// unsigned shift.
constexpr uint16_t grey_offset(int16_t x, int16_t y) {
    return uint16_t(1023 - 16 * y - (uint16_t(x) >> 3));
}
constexpr uint8_t pixel_mask(int16_t x) {
    return uint8_t(0x80 >> (x & 7));
}
static_assert(mono_offset(0, 0) == 1023 && mono_offset(127, 63) == 0);
static_assert(grey_offset(0, 0) == 1023 && grey_offset(127, 63) == 0);

// The LCD controller's ports.
//   port 0x02, 0x04: mode (0xC3 / 4: mono layout, 0xDB / 2: one plane of grey layout)
//   port 0x05: low 16 bits of the linear address to show (the top bits are 0x1)
//   port 0x07: writing 1 latches the address given on port 5
constexpr uint16_t LCD_MODE_PORT = 0x02;
constexpr uint16_t LCD_LAYOUT_PORT = 0x04;
constexpr uint16_t LCD_ADDRESS_PORT = 0x05;
constexpr uint16_t LCD_LATCH_PORT = 0x07;
constexpr uint8_t LCD_MODE_GREY = 0xDB;
constexpr uint8_t LCD_MODE_MONO = 0xC3;
constexpr uint8_t LCD_LAYOUT_GREY = 2;
constexpr uint8_t LCD_LAYOUT_MONO = 4;
constexpr uint8_t LCD_LATCH = 1;
constexpr uint32_t LCD_ADDRESS_HIGH = 0x10000;
// Port 5 takes the low 16 bits of the linear address shown: page 0 (front plane 0) is
// 0xA200.
constexpr uint16_t LCD_PAGE0_ADDRESS = uint16_t(SCREEN_LINEAR);
static_assert((SCREEN_LINEAR & ~0xFFFFu) == LCD_ADDRESS_HIGH);

}  // namespace platform
