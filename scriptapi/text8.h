#pragma once
// Text in the device's 8 x 8 system font drawn into the three back planes, for the
// print2 script function. Characters are placed 6 pixels apart, 21 to a line.

#include <array>
#include <cstdint>

#include "devlib/device.h"

namespace scriptapi {

// Flags of scr_text8.
constexpr uint8_t TEXT8_CELL = 0x01;    // position in character cells (6 x 8 pixels)
constexpr uint8_t TEXT8_OPAQUE = 0x02;  // clear the 7 pixels of each cell row first
constexpr uint8_t TEXT8_XOR = 0x04;     // flip instead of setting (when not opaque)

// print2's mode table, indexed by (mode - 1) AND 3.
constexpr std::array<uint8_t, 4> PRINT2_MODE_FLAGS = {
    TEXT8_CELL,    // 1: cell position, OR
    0,             // 2: pixel position, OR
    TEXT8_XOR,     // 3: pixel position, XOR
    TEXT8_OPAQUE,  // 4: pixel position, opaque
};

constexpr int TEXT8_ADVANCE = 6;
constexpr int TEXT8_LAST_X = 120;  // a character past this column starts the next line
constexpr int TEXT8_LAST_LINE_Y = 56;

// Draws the zero-terminated text at (x, y), pixels or cells by the flags, into the
// planes whose plane 0 lies at plane0_seg. Glyph rows below row 63 and glyph columns
// right of column 127 are dropped, so nothing outside the three planes changes.
void scr_text8(devlib::Device& d, uint16_t x, uint16_t y, const char* text, uint8_t flags,
               uint16_t plane0_seg);

}  // namespace scriptapi
