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

// The same pixels without colour (ink: darker than 124, so the grey 120 counts) and
// without UTF-8: the glyph alone carries the picture.
TEST(TerminalCells, WithoutColourOrUtf8TheGlyphsDrawTheInk) {
    std::vector<uint8_t> lum = paper_picture();
    lum[0] = 16;             // (0, 0) ink
    lum[64 * 128 - 1] = 16;  // (127, 63) ink
    lum[1 * 128 + 3] = 120;  // (3, 1) grey
    lum[1 * 128 + 5] = 130;  // (5, 1) a lighter grey, paper without colour
    for (int x = 8; x < 10; ++x)
        for (int y = 0; y < 3; ++y) lum[size_t(y * 128 + x)] = 16;  // a solid cell

    struct Case {
        CellLayout layout;
        CellStyle style;
        size_t cell;
        TerminalCell expected;
    };
    constexpr CellStyle NO_COLOUR{false, true, 124};
    constexpr CellStyle PLAIN{false, false, 124};
    constexpr CellStyle COLOUR_PLAIN{true, false, 124};
    const Case cases[] = {
        {CellLayout::HalfBlocks, NO_COLOUR, 0, {0x2580, 0, 0}},  // upper half
        {CellLayout::HalfBlocks, NO_COLOUR, 3, {0x2584, 0, 0}},  // lower half
        {CellLayout::HalfBlocks, NO_COLOUR, 5, {' ', 0, 0}},
        {CellLayout::HalfBlocks, NO_COLOUR, 8, {0x2588, 0, 0}},  // both
        {CellLayout::HalfBlocks, NO_COLOUR, 128 * 32 - 1, {0x2584, 0, 0}},
        {CellLayout::HalfBlocks, PLAIN, 0, {'"', 0, 0}},
        {CellLayout::HalfBlocks, PLAIN, 3, {'_', 0, 0}},
        {CellLayout::HalfBlocks, PLAIN, 8, {'#', 0, 0}},
        // In colour the darker pixel takes the glyph and its shade, the other the rest.
        {CellLayout::HalfBlocks, COLOUR_PLAIN, 0, {'"', 16, 232}},
        {CellLayout::HalfBlocks, COLOUR_PLAIN, 5, {'_', 130, 232}},
        {CellLayout::HalfBlocks, COLOUR_PLAIN, 7, {' ', 232, 232}},
        {CellLayout::Sextants, NO_COLOUR, 0, {0x1FB00, 0, 0}},
        {CellLayout::Sextants, NO_COLOUR, 2, {' ', 0, 0}},  // (5, 1) is paper
        {CellLayout::Sextants, NO_COLOUR, 4, {0x2588, 0, 0}},
        {CellLayout::Sextants, PLAIN, 0, {'.', 0, 0}},
        {CellLayout::Sextants, PLAIN, 4, {'#', 0, 0}},
        {CellLayout::Sextants, COLOUR_PLAIN, 2, {'.', 130, 232}},
    };
    for (const Case& c : cases) {
        const CellGrid grid = cells_from_picture(lum, c.layout, 232, c.style);
        EXPECT_EQ(grid.cells.at(c.cell), c.expected)
            << (c.layout == CellLayout::Sextants ? "sextants" : "half blocks") << " colour "
            << c.style.colour << " utf8 " << c.style.utf8 << " cell " << c.cell;
    }
}

TEST(TerminalCells, PlainSextantsKeepTheShapeWhereTheyCan) {
    const std::pair<unsigned, char> cases[] = {
        {0, ' '},        {0b111111, '#'}, {0b010101, '['}, {0b101010, ']'},
        {0b000011, '"'}, {0b001100, '-'}, {0b110000, '_'}, {0b000001, '.'},
        {0b100001, '.'}, {0b011011, '+'}, {0b111110, '#'},
    };
    for (const auto& [pattern, glyph] : cases)
        EXPECT_EQ(plain_sextant_glyph(pattern), glyph) << pattern;
}

TEST(TerminalCells, Utf8) {
    EXPECT_EQ(utf8(' '), " ");
    EXPECT_EQ(utf8(0x2580), "\u2580");
    EXPECT_EQ(utf8(0x1FB00), "\U0001FB00");
}

}  // namespace
}  // namespace app
