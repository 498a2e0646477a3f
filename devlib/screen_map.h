#pragma once
// Screen memory: seven 1024-byte pages back to back from 1A20:0000. In grey mode pages
// 0/2/4 are the front planes the LCD shows and pages 1/3/5 the back planes drawing
// writes; the same byte of the three planes lies 2048 bytes apart.

#include <cstdint>

#include "platform/memory/far_ptr.h"

namespace devlib {

constexpr uint16_t SCREEN_SEG = 0x1A20;
constexpr uint16_t PAGE_PARAGRAPHS = 0x40;
constexpr uint32_t PAGE_BYTES = 1024;
constexpr int PAGE_COUNT = 7;
constexpr uint32_t SCREEN_LINEAR = platform::linear(SCREEN_SEG, 0);  // 0x1A200

constexpr int SCREEN_WIDTH = 128;
constexpr int SCREEN_HEIGHT = 64;

constexpr int PLANE_COUNT = 3;
constexpr uint32_t PLANE_STRIDE = 0x800;
constexpr uint16_t GREY_ROW_BYTES = 16;
constexpr uint32_t GREY_PICTURE_BYTES = 3 * PAGE_BYTES;
constexpr uint16_t FRONT_PLANE0_SEG = 0x1A20;
constexpr uint16_t BACK_PLANE0_SEG = 0x1A60;
constexpr uint32_t FRONT_PLANE0 = platform::linear(FRONT_PLANE0_SEG, 0);  // 0x1A200
constexpr uint32_t BACK_PLANE0 = platform::linear(BACK_PLANE0_SEG, 0);    // 0x1A600

constexpr uint32_t page_linear(int n) {
    return SCREEN_LINEAR + PAGE_BYTES * uint32_t(n);
}
constexpr uint32_t back_plane(int k) {
    return BACK_PLANE0 + PLANE_STRIDE * uint32_t(k);
}
constexpr uint32_t front_plane(int k) {
    return FRONT_PLANE0 + PLANE_STRIDE * uint32_t(k);
}

// The LCD ports and the values the mode switch writes.
constexpr uint16_t LCD_MODE_PORT = 0x02;
constexpr uint16_t LCD_LAYOUT_PORT = 0x04;
constexpr uint16_t LCD_ADDRESS_PORT = 0x05;
constexpr uint16_t LCD_LATCH_PORT = 0x07;
constexpr uint8_t LCD_MODE_GREY = 0xDB;
constexpr uint8_t LCD_MODE_MONO = 0xC3;
constexpr uint8_t LCD_LAYOUT_GREY = 2;
constexpr uint8_t LCD_LAYOUT_MONO = 4;
constexpr uint8_t LCD_LATCH = 1;
// Port 5 takes the low 16 bits of the linear address shown: page 0 (front plane 0) is
// 0xA200, and the frame toggle's 0x800 reaches front plane 1 at 0xAA00.
constexpr uint16_t LCD_PAGE0_ADDRESS = uint16_t(SCREEN_LINEAR);
constexpr uint16_t FRAME_TOGGLE_STEP = uint16_t(PLANE_STRIDE);

// The contrast byte holds 2 * level + 0x10; grey mode runs at level 21 on the model
// whose ROM byte is 'A', else at 20.
constexpr uint8_t CONTRAST_BYTE_BASE = 0x10;
constexpr uint8_t CONTRAST_READ_BASE = 0x12;
constexpr uint8_t GREY_CONTRAST_A = 21;
constexpr uint8_t GREY_CONTRAST_OTHER = 20;
constexpr uint8_t DISPLAY_SET_CONTRAST = 0x22;  // AH of the display service int 0x7C
constexpr uint8_t ROM_MODEL_A = 'A';

// The interpreter's fixed buffers inside the work file.
constexpr uint16_t SAVE_BUFFER0_SEG = 0x1C24;
constexpr uint16_t SAVE_BUFFER1_SEG = 0x1C64;
constexpr uint16_t SAVE_BUFFER2_SEG = 0x1CA4;
constexpr uint16_t FONT_AREA_SEG = 0x1CE4;

}  // namespace devlib
