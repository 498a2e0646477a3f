#include "app/frontend/terminal_cells.h"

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
TerminalCell sextant_cell(const std::vector<uint8_t>& lum, int column, int row, uint8_t paper) {
    uint8_t shades[6];
    int lowest = 255, highest = 0;
    for (int i = 0; i < 6; ++i) {
        const int x = 2 * column + (i & 1);
        const int y = 3 * row + i / 2;
        shades[i] = y < platform::LCD_HEIGHT ? lum[size_t(y * platform::LCD_WIDTH + x)] : paper;
        lowest = std::min<int>(lowest, shades[i]);
        highest = std::max<int>(highest, shades[i]);
    }
    if (lowest == highest) return TerminalCell{' ', uint8_t(lowest), uint8_t(lowest)};
    // Darker than the middle of the cell's range: drawn in the glyph's colour.
    const int middle = (lowest + highest) / 2;
    unsigned pattern = 0;
    int dark_sum = 0, dark_n = 0, light_sum = 0, light_n = 0;
    for (int i = 0; i < 6; ++i) {
        if (shades[i] <= middle) {
            pattern |= 1u << i;
            dark_sum += shades[i];
            ++dark_n;
        } else {
            light_sum += shades[i];
            ++light_n;
        }
    }
    return TerminalCell{sextant_glyph(pattern), uint8_t(dark_sum / dark_n),
                        uint8_t(light_sum / light_n)};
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

CellGrid cells_from_picture(const std::vector<uint8_t>& lum, CellLayout layout, uint8_t paper) {
    CellGrid grid{cell_columns(layout), cell_rows(layout), {}};
    grid.cells.reserve(size_t(grid.columns * grid.rows));
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            if (layout == CellLayout::Sextants) {
                grid.cells.push_back(sextant_cell(lum, c, r, paper));
            } else {
                grid.cells.push_back(
                    TerminalCell{UPPER_HALF_BLOCK, lum[size_t(2 * r * platform::LCD_WIDTH + c)],
                                 lum[size_t((2 * r + 1) * platform::LCD_WIDTH + c)]});
            }
        }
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
