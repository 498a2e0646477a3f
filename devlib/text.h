#pragma once
// Text in the 5-pixel font, drawn glyph by glyph with scr_blit into the grey back
// planes; the caller refreshes. Each program passes the glyphs it draws from.

#include <cstdint>
#include <string_view>

#include "devlib/device.h"
#include "devlib/font.h"

namespace devlib {

// Draws the text with the top-left of its first glyph at (x, y), one 5-pixel cell per
// character, up to its first NUL. Lower-case letters draw as capitals; characters
// outside 39..90 draw nothing but keep their cell. There is no wrapping: what runs past
// column 127 is clipped glyph by glyph.
void scr_text(Device& d, int16_t x, int16_t y, std::string_view text, const GlyphSource& glyphs);

// The value in decimal, a minus sign first when negative.
void scr_number(Device& d, int16_t x, int16_t y, int32_t value, const GlyphSource& glyphs);

}  // namespace devlib
