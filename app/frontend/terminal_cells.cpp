#include "app/frontend/terminal_cells.h"

#include <algorithm>
#include <bit>

namespace app {

namespace {
constexpr uint32_t UPPER_HALF_BLOCK = 0x2580;
constexpr uint32_t FULL_BLOCK = 0x2588;
constexpr uint32_t LEFT_HALF_BLOCK = 0x258C;
constexpr uint32_t RIGHT_HALF_BLOCK = 0x2590;
constexpr uint32_t FIRST_SEXTANT = 0x1FB00;
constexpr unsigned LEFT_COLUMN = 0b010101;
constexpr unsigned RIGHT_COLUMN = 0b101010;
constexpr unsigned ALL_SIX = 0b111111;
constexpr uint32_t LOWER_HALF_BLOCK = 0x2584;

uint32_t glyph_for(CellLayout layout, unsigned pattern, bool utf8) {
    if (layout == CellLayout::Sextants)
        return utf8 ? sextant_glyph(pattern) : uint32_t(plain_sextant_glyph(pattern));
    if (!utf8) return uint32_t(plain_half_glyph(pattern));
    constexpr uint32_t HALVES[4] = {' ', UPPER_HALF_BLOCK, LOWER_HALF_BLOCK, FULL_BLOCK};
    return HALVES[pattern & 3];
}

// A cell of n pixels (2 or 6, row by row, 2 wide for sextants). In colour the pixels
// darker than the middle of the cell's range take the glyph's colour, the mean of their
// shades, and the others the mean of theirs; without colour the ink is what is darker
// than the style's threshold.
TerminalCell pattern_cell(const uint8_t* shades, int n, CellLayout layout, const CellStyle& style) {
    if (!style.colour) {
        unsigned pattern = 0;
        for (int i = 0; i < n; ++i)
            if (shades[i] < style.ink_below) pattern |= 1u << i;
        return TerminalCell{glyph_for(layout, pattern, style.utf8), 0, 0};
    }
    int lowest = 255, highest = 0;
    for (int i = 0; i < n; ++i) {
        lowest = std::min<int>(lowest, shades[i]);
        highest = std::max<int>(highest, shades[i]);
    }
    if (lowest == highest) return TerminalCell{' ', uint8_t(lowest), uint8_t(lowest)};
    const int middle = (lowest + highest) / 2;
    unsigned pattern = 0;
    int dark_sum = 0, dark_n = 0, light_sum = 0, light_n = 0;
    for (int i = 0; i < n; ++i) {
        if (shades[i] <= middle) {
            pattern |= 1u << i;
            dark_sum += shades[i];
            ++dark_n;
        } else {
            light_sum += shades[i];
            ++light_n;
        }
    }
    return TerminalCell{glyph_for(layout, pattern, style.utf8), uint8_t(dark_sum / dark_n),
                        uint8_t(light_sum / light_n)};
}

TerminalCell sextant_cell(const std::vector<uint8_t>& lum, int column, int row, uint8_t paper,
                          const CellStyle& style) {
    uint8_t shades[6];
    for (int i = 0; i < 6; ++i) {
        const int x = 2 * column + (i & 1);
        const int y = 3 * row + i / 2;
        shades[i] = y < platform::LCD_HEIGHT ? lum[size_t(y * platform::LCD_WIDTH + x)] : paper;
    }
    return pattern_cell(shades, 6, CellLayout::Sextants, style);
}

TerminalCell half_block_cell(const std::vector<uint8_t>& lum, int column, int row,
                             const CellStyle& style) {
    const uint8_t shades[2] = {lum[size_t(2 * row * platform::LCD_WIDTH + column)],
                               lum[size_t((2 * row + 1) * platform::LCD_WIDTH + column)]};
    // In colour with UTF-8 every cell is the upper half block in the upper pixel's shade
    // on the lower one's: both pixels exact.
    if (style.colour && style.utf8) return TerminalCell{UPPER_HALF_BLOCK, shades[0], shades[1]};
    return pattern_cell(shades, 2, CellLayout::HalfBlocks, style);
}

}  // namespace

uint32_t sextant_glyph(unsigned pattern) {
    pattern &= ALL_SIX;
    if (pattern == 0) return ' ';
    if (pattern == ALL_SIX) return FULL_BLOCK;
    if (pattern == LEFT_COLUMN) return LEFT_HALF_BLOCK;
    if (pattern == RIGHT_COLUMN) return RIGHT_HALF_BLOCK;
    // The sextant block leaves out the four patterns that have characters of their own.
    return FIRST_SEXTANT + pattern - 1 - (pattern > LEFT_COLUMN ? 1 : 0) -
           (pattern > RIGHT_COLUMN ? 1 : 0);
}

char plain_half_glyph(unsigned pattern) {
    constexpr char HALVES[4] = {' ', '"', '_', '#'};
    return HALVES[pattern & 3];
}

char plain_sextant_glyph(unsigned pattern) {
    pattern &= ALL_SIX;
    if (pattern == 0) return ' ';
    if (pattern == ALL_SIX) return '#';
    if (pattern == LEFT_COLUMN) return '[';
    if (pattern == RIGHT_COLUMN) return ']';
    // Ink in one row only reads as a line at its height; anything else by how much ink.
    if (pattern == 0b000011) return '"';
    if (pattern == 0b001100) return '-';
    if (pattern == 0b110000) return '_';
    const int ink = std::popcount(pattern);
    return ink <= 2 ? '.' : ink <= 4 ? '+' : '#';
}

CellGrid cells_from_picture(const std::vector<uint8_t>& lum, CellLayout layout, uint8_t paper,
                            const CellStyle& style) {
    CellGrid grid{cell_columns(layout), cell_rows(layout), {}};
    grid.cells.reserve(size_t(grid.columns * grid.rows));
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            grid.cells.push_back(layout == CellLayout::Sextants
                                     ? sextant_cell(lum, c, r, paper, style)
                                     : half_block_cell(lum, c, r, style));
    return grid;
}

std::string utf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace app
