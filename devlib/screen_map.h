#pragma once
// The device library's names for screen memory (platform/layout/screen.h defines the
// layout), the contrast values of its mode switch and the interpreter's fixed buffers.

#include <cstdint>

#include "platform/layout/bios.h"
#include "platform/layout/screen.h"
#include "platform/memory/far_ptr.h"

namespace devlib {

// Screen memory and the LCD ports are the device's own layout.
using platform::back_plane;
using platform::BACK_PLANE0;
using platform::BACK_PLANE0_SEG;
using platform::front_plane;
using platform::FRONT_PLANE0;
using platform::FRONT_PLANE0_SEG;
using platform::GREY_PICTURE_BYTES;
using platform::GREY_ROW_BYTES;
using platform::LCD_ADDRESS_PORT;
using platform::LCD_LATCH;
using platform::LCD_LATCH_PORT;
using platform::LCD_LAYOUT_GREY;
using platform::LCD_LAYOUT_MONO;
using platform::LCD_LAYOUT_PORT;
using platform::LCD_MODE_GREY;
using platform::LCD_MODE_MONO;
using platform::LCD_MODE_PORT;
using platform::LCD_PAGE0_ADDRESS;
using platform::PAGE_BYTES;
using platform::PAGE_COUNT;
using platform::page_linear;
using platform::PAGE_PARAGRAPHS;
using platform::PLANE_COUNT;
using platform::PLANE_STRIDE;
using platform::SCREEN_HEIGHT;
using platform::SCREEN_LINEAR;
using platform::SCREEN_SEG;
using platform::SCREEN_WIDTH;

// The frame toggle's step from front plane 0 (0xA200 on port 5) to front plane 1 (0xAA00).
constexpr uint16_t FRAME_TOGGLE_STEP = uint16_t(PLANE_STRIDE);

// The contrast byte (platform/layout/bios.h) as the programs read it back: one level
// below what it holds. Grey mode runs at level 21 on the model whose ROM byte is 'A',
// else at 20.
using platform::CONTRAST_BYTE_BASE;
constexpr uint8_t CONTRAST_READ_BASE = CONTRAST_BYTE_BASE + 2;
constexpr uint8_t GREY_CONTRAST_A = 21;
constexpr uint8_t GREY_CONTRAST_OTHER = 20;
using platform::DISPLAY_SET_CONTRAST;
using platform::ROM_MODEL_A;

// The interpreter's fixed buffers inside the work file.
constexpr uint16_t SAVE_BUFFER0_SEG = 0x1C24;
constexpr uint16_t SAVE_BUFFER1_SEG = 0x1C64;
constexpr uint16_t SAVE_BUFFER2_SEG = 0x1CA4;
constexpr uint16_t FONT_AREA_SEG = 0x1CE4;

}  // namespace devlib
