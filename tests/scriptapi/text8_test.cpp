/*
 * Checks the 8-pixel text routine by drawing into the three back planes and reading pixels back.
 * Expected pictures are built from the system font in the machine's own memory, so the tests hold
 * no glyph shapes. Placement, line wrapping and the XOR and opaque styles are tested first. The
 * last test draws long text from the edges and looks for bytes changed outside the back planes.
 */
#include "scriptapi/text8.h"

#include <gtest/gtest.h>

#include <vector>

#include "api_fixture.h"
#include "devlib/screen_map.h"
#include "platform/memory/device_map.h"

namespace scriptapi {
namespace {

using testing::grey_pixel;

class Text8Test : public ::testing::Test {
  protected:
    Text8Test() : machine(testing::test_settings(&console)) {}

    void draw(int x, int y, const char* text, uint8_t flags) {
        devlib::Device d{machine, mode};
        scr_text8(d, uint16_t(x), uint16_t(y), text, flags, devlib::BACK_PLANE0_SEG);
    }
    // Whether the system font sets pixel (column, row) of character c.
    bool glyph_bit(char c, int column, int row) {
        // Each character has 8 bytes, one per row, with the leftmost pixel in the top bit: 'A' is
        // 65 and starts at byte 520. The cast to uint8_t keeps characters above 127 from giving a
        // negative offset.
        uint8_t bits = machine.memory().read8(
            platform::linear(platform::SYSTEM_FONT_SEG, uint16_t(8 * uint8_t(c) + row)));
        return (bits >> (7 - column)) & 1;
    }
    // What OR drawing of the characters at these pixel origins leaves at (x, y).
    int expected_or(const std::vector<std::pair<char, std::pair<int, int>>>& glyphs, int x, int y) {
        // Glyphs are 8 pixels wide but cells only 6 apart, so neighbours can overlap; one glyph
        // with the bit set is enough to make the pixel black.
        for (const auto& [c, origin] : glyphs) {
            int column = x - origin.first, row = y - origin.second;
            if (column >= 0 && column < 8 && row >= 0 && row < 8 && glyph_bit(c, column, row)) {
                return 4;
            }
        }
        return 0;
    }
    std::vector<uint8_t> screen() const {
        auto all = machine.memory().all();
        return {all.begin() + devlib::SCREEN_LINEAR,
                all.begin() + devlib::SCREEN_LINEAR + devlib::PAGE_COUNT * devlib::PAGE_BYTES};
    }

    // Declared before the machine, which is built from settings that point to it, so it exists
    // first and is destroyed last.
    std::string console;
    platform::Machine machine;
    devlib::ModeState mode;
};

TEST_F(Text8Test, CellsAreSixPixelsApartAndEightRowsHigh) {
    draw(0, 0, "AB", TEXT8_CELL);
    // Cell (1, 1) is pixel (6, 8), right under the B.
    draw(1, 1, "C", TEXT8_CELL);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            EXPECT_EQ(grey_pixel(machine.memory(), x, y),
                      expected_or({{'A', {0, 0}}, {'B', {6, 0}}, {'C', {6, 8}}}, x, y))
                << x << "," << y;
        }
    }
}

TEST_F(Text8Test, TheTwentySecondCharacterStartsTheNextLine) {
    // 21 cells of 6 pixels take up 126 of the 128 columns, so Z has to start at the left of the
    // second line.
    draw(0, 0, "AAAAAAAAAAAAAAAAAAAAAZ", TEXT8_CELL);
    for (int y = 8; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(grey_pixel(machine.memory(), x, y), expected_or({{'Z', {0, 8}}}, x, y));
        }
    }
}

TEST_F(Text8Test, XorTwiceLeavesThePictureAsItWas) {
    machine.memory().fill(devlib::BACK_PLANE0 + 512, 256, 0x5A);
    std::vector<uint8_t> before = screen();
    draw(13, 21, "Hi there", TEXT8_XOR);
    // Rules out a draw that does nothing, which would also leave the screen unchanged after two
    // calls.
    EXPECT_NE(screen(), before);
    draw(13, 21, "Hi there", TEXT8_XOR);
    EXPECT_EQ(screen(), before);
}

TEST_F(Text8Test, OpaqueClearsSevenPixelsOfEachCellRow) {
    for (int k = 0; k < 3; ++k) machine.memory().fill(devlib::back_plane(k), 1024, 0xFF);
    draw(3, 2, " ", TEXT8_OPAQUE);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The glyph is blank, so only the clearing shows: columns 3 to 9 and rows 2 to 9, one
            // column fewer than the glyph's 8.
            bool cleared = x >= 3 && x <= 9 && y >= 2 && y <= 9;
            EXPECT_EQ(grey_pixel(machine.memory(), x, y), cleared ? 0 : 4) << x << "," << y;
        }
    }
}

// Text past the right edge or the bottom stays inside the three back planes: nothing
// wraps into the next row's left edge, the front planes or page 6.
TEST_F(Text8Test, GlyphPartsOutsideThePictureAreDropped) {
    struct Case {
        int x, y;
        uint8_t flags;
    };
    // Cell positions are scaled before drawing: (21, 7) starts at pixel (126, 56), partly inside
    // the picture, and (127, 63) at (762, 504), far outside.
    const Case cases[] = {
        {125, 0, 0},           {127, 60, TEXT8_XOR}, {0, 63, TEXT8_OPAQUE},
        {127, 63, TEXT8_CELL}, {21, 7, TEXT8_CELL},  {300, 300, TEXT8_CELL},
    };
    for (const Case& c : cases) {
        machine.memory().fill(devlib::SCREEN_LINEAR, devlib::PAGE_COUNT * devlib::PAGE_BYTES, 0);
        draw(c.x, c.y,
             "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
             "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
             c.flags);
        for (int x = 0; x < 128; ++x) {
            for (int y = 0; y < 64; ++y) {
                int px = c.flags & TEXT8_CELL ? 6 * c.x : c.x;
                int py = c.flags & TEXT8_CELL ? 8 * c.y : c.y;
                // Only pixels before the start of the text must stay white; later rows may hold
                // wrapped lines. For the start at (125, 0), columns 0 to 124 of rows 0 to 7 are
                // checked, where a glyph running over the right edge would show up.
                if (y < py || (y < py + 8 && x < px)) {
                    EXPECT_EQ(grey_pixel(machine.memory(), x, y), 0)
                        << c.x << "," << c.y << " at " << x << "," << y;
                }
            }
        }
        std::vector<uint8_t> s = screen();
        // The back planes are the odd pages 1, 3 and 5, so the even pages must still be all zero.
        for (int page : {0, 2, 4, 6}) {
            for (uint32_t i = 0; i < devlib::PAGE_BYTES; ++i) {
                ASSERT_EQ(s[page * devlib::PAGE_BYTES + i], 0) << "page " << page;
            }
        }
    }
}

}  // namespace
}  // namespace scriptapi
