#include <gtest/gtest.h>

#include "app/frontend/terminal_cells.h"

namespace app {
namespace {

TEST(Sextants, PatternsMapOntoTheirCharacters) {
    const std::pair<unsigned, uint32_t> cases[] = {
        {0, ' '},
        {0b111111, 0x2588},  // blank, full block
        {0b010101, 0x258C},
        {0b101010, 0x2590},   // left and right half blocks
        {0b000001, 0x1FB00},  // top left alone: the first sextant
        {0b010100, 0x1FB13},  // the last one before the left column
        {0b010110, 0x1FB14},  // the first one after it
        {0b101001, 0x1FB27},  // the last one before the right column
        {0b101011, 0x1FB28},  // the first one after it
        {0b111110, 0x1FB3B},  // the last sextant
    };
    for (const auto& [pattern, glyph] : cases) EXPECT_EQ(sextant_glyph(pattern), glyph) << pattern;
}

std::vector<uint8_t> paper_picture() {
    return std::vector<uint8_t>(128 * 64, 232);
}

TEST(TerminalCells, EveryPixelHasItsPlaceInBothLayouts) {
    std::vector<uint8_t> lum = paper_picture();
    lum[0] = 16;             // (0, 0) ink
    lum[64 * 128 - 1] = 16;  // (127, 63) ink
    lum[1 * 128 + 3] = 120;  // (3, 1) grey

    const CellGrid half = cells_from_picture(lum, CellLayout::HalfBlocks, 232);
    ASSERT_EQ(half.cells.size(), 128u * 32u);
    EXPECT_EQ(half.cells[0], (TerminalCell{0x2580, 16, 232}));
    EXPECT_EQ(half.cells[3], (TerminalCell{0x2580, 232, 120}));
    EXPECT_EQ(half.cells.back(), (TerminalCell{0x2580, 232, 16}));

    const CellGrid sext = cells_from_picture(lum, CellLayout::Sextants, 232);
    ASSERT_EQ(sext.columns, 64);
    ASSERT_EQ(sext.rows, 22);
    EXPECT_EQ(sext.cells[0], (TerminalCell{0x1FB00, 16, 232}));  // top left sextant
    // (3, 1): column 1 of cells, its middle right sextant, the grey in the glyph colour
    EXPECT_EQ(sext.cells[1], (TerminalCell{sextant_glyph(0b001000), 120, 232}));
    // Row 63 is the top row of the last cell row; below it lies paper.
    EXPECT_EQ(sext.cells.back(), (TerminalCell{sextant_glyph(0b000010), 16, 232}));
    EXPECT_EQ(sext.cells[5], (TerminalCell{' ', 232, 232}));
}

TEST(TerminalCells, Utf8) {
    EXPECT_EQ(utf8(' '), " ");
    EXPECT_EQ(utf8(0x2580), "\u2580");
    EXPECT_EQ(utf8(0x1FB00), "\U0001FB00");
}

}  // namespace
}  // namespace app
