#pragma once
// The LCD's picture as character cells of a terminal. Two layouts keep every pixel:
//   half blocks: a cell is 1 x 2 pixels, the upper half block in the upper pixel's
//     colour on the lower one's, so the picture takes 128 x 32 cells;
//   sextants: a cell is 2 x 3 pixels, one of the 64 block sextant characters in two
//     colours, so the picture takes 64 x 22 cells and fits an 80 x 24 terminal. Where a
//     cell's six pixels hold more than two shades (grey mode), the darker ones take the
//     mean of their shades and the lighter ones theirs.
// Without colour a pixel is ink or paper (darker than a threshold or not) and the glyph
// alone draws the ink; without UTF-8 the glyphs are plain characters that approximate
// the cell's pattern.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lcd/lcd.h"

namespace app {

enum class CellLayout { HalfBlocks, Sextants };

struct TerminalCell {
    uint32_t glyph;  // a code point
    uint8_t fg;      // luminance of the glyph's pixels
    uint8_t bg;      // luminance of the rest
    bool operator==(const TerminalCell&) const = default;
};

struct CellGrid {
    int columns = 0;
    int rows = 0;
    std::vector<TerminalCell> cells;  // row by row
};

constexpr int cell_columns(CellLayout layout) {
    return layout == CellLayout::HalfBlocks ? platform::LCD_WIDTH : platform::LCD_WIDTH / 2;
}
constexpr int cell_rows(CellLayout layout) {
    return layout == CellLayout::HalfBlocks ? platform::LCD_HEIGHT / 2
                                            : (platform::LCD_HEIGHT + 2) / 3;
}

// The character whose set sextants are the bits of pattern (bit 0 top left, bit 1 top
// right, bit 2 middle left, ..., bit 5 bottom right): blank, full block, the two half
// blocks, or one of U+1FB00..U+1FB3B.
uint32_t sextant_glyph(unsigned pattern);

struct CellStyle {
    bool colour = true;
    bool utf8 = true;
    uint8_t ink_below = 128;  // without colour: the luminance below which a pixel is ink
};

// The plain character for a half-block cell's ink (bit 0 upper, bit 1 lower pixel) or
// for a sextant pattern (bits as for sextant_glyph).
char plain_half_glyph(unsigned pattern);
char plain_sextant_glyph(unsigned pattern);

// Pixels given as luminance (0 black .. 255 white), already shaded for the contrast;
// paper is the luminance of a clear pixel, for the cells past the picture's last row.
// Without colour, fg and bg of a cell are 0.
CellGrid cells_from_picture(const std::vector<uint8_t>& luminance, CellLayout layout, uint8_t paper,
                            const CellStyle& style = {});

std::string utf8(uint32_t code_point);

}  // namespace app
