/*
 * Checks text and number drawing by comparing screen memory with the same glyphs blitted one at a
 * time at known places. glyphs_at builds that reference from the current background, so it has to
 * run after scramble and before the call under test. Numbers are compared with scr_text on the
 * same digits.
 */
#include "devlib/text.h"

#include <climits>
#include <string>
#include <utility>

#include "devlib/blit.h"
#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

class ScrText : public DrawingTest {
  protected:
    // Screen memory after blitting the given glyphs, each at its x.
    std::vector<uint8_t> glyphs_at(int16_t y, const std::vector<std::pair<char, int>>& placed) {
        return drawn_on_copy([&](Device& o) {
            for (auto [ch, x] : placed) {
                // A negative y is passed on as its 16-bit pattern, so -2 becomes 65534.
                scr_blit(o, int16_t(x), uint16_t(y), GlyphSource::builtin().glyph(uint8_t(ch)));
            }
        });
    }
};

TEST_F(ScrText, OneGlyphPerFivePixelCell) {
    struct Case {
        std::string text;
        int16_t x, y;
        std::vector<std::pair<char, int>> placed;
    };
    // Lower case is drawn as capitals, and a character without a glyph still takes its five
    // columns: in "a b" the B lands at 10. The backquote is 96, and 96 - 32 = 64 does have a
    // glyph, so folding must start no lower than 'a'. The last case shows that a zero byte ends
    // the text even inside a longer string.
    const Case cases[] = {
        {"abc", 0, 0, {{'A', 0}, {'B', 5}, {'C', 10}}},
        {"a b", 0, 0, {{'A', 0}, {'B', 10}}},
        {"[&", 3, 3, {}},
        {"'Z", 1, 2, {{'\'', 1}, {'Z', 6}}},
        {"`{~\x7f\xe9\x01!", 0, 0, {}},
        {"zZ9", 7, 59, {{'Z', 7}, {'Z', 12}, {'9', 17}}},
        {"AB", -3, 0, {{'A', -3}, {'B', 2}}},
        {"Q", 10, -2, {{'Q', 10}}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0, {}},
        {std::string("x\0yz", 4), 0, 0, {{'X', 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        scramble(uint32_t(c.x + 100));
        auto placed = c.placed;
        // The length of 26 picks out the alphabet case, whose empty list is filled in here; Z
        // lands at 5 * 25 = 125.
        if (c.text.size() == 26) {
            for (int i = 0; i < 26; ++i) placed.push_back({char('A' + i), 5 * i});
        }
        auto expected = glyphs_at(c.y, placed);
        scr_text(d, c.x, c.y, c.text, GlyphSource::builtin());
        EXPECT_EQ(snapshot(), expected);
    }
}

TEST_F(ScrText, RunsPastTheRightEdgeAreClippedNotWrapped) {
    scr_text(d, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", GlyphSource::builtin());
    // Z (rows F124F) at 125: its top row shows in its first three columns only.
    for (int x = 125; x < 128; ++x) EXPECT_EQ(bits(x, 0), (Bits{1, 1, 1})) << x;
    // The second row of Z is 1, a single pixel in its fourth column, x = 128, which is off the
    // screen.
    for (int x = 125; x < 128; ++x) EXPECT_EQ(bits(x, 1), (Bits{0, 0, 0})) << x;
    // If the bottom row of Z, at y = 4, ran on past x = 127 in memory, its last pixel would appear
    // at (0, 5).
    for (int y = 5; y < 64; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(bits(x, y), (Bits{0, 0, 0})) << x << "," << y;
}

TEST_F(ScrText, FontAreaSourceDrawsTheCopyInDeviceMemory) {
    mem().write_block(platform::linear(FONT_AREA_SEG, 0), FONT_TABLE);
    auto expected = glyphs_at(20, {{'H', 30}, {'I', 35}});
    scr_text(d, 30, 20, "hi", GlyphSource::font_area(mem()));
    EXPECT_EQ(snapshot(), expected);
}

// INT32_MIN is the hard case, as its positive value does not fit in an int32_t. Both scramble
// calls in the loop must give the same background for the snapshots to be comparable.
TEST_F(ScrText, NumbersInDecimalWithAMinusSign) {
    const std::pair<int32_t, const char*> cases[] = {
        {-205, "-205"},
        {0, "0"},
        {7, "7"},
        {1000, "1000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (auto [value, text] : cases) {
        SCOPED_TRACE(text);
        scramble();
        scr_text(d, 1, 30, text, GlyphSource::builtin());
        auto expected = snapshot();
        scramble();
        scr_number(d, 1, 30, value, GlyphSource::builtin());
        EXPECT_EQ(snapshot(), expected);
    }
    scramble();
    // This one is checked against single glyphs, so the number test does not rest on scr_text
    // alone.
    auto expected = glyphs_at(0, {{'-', 0}, {'2', 5}, {'0', 10}, {'5', 15}});
    scr_number(d, 0, 0, -205, GlyphSource::builtin());
    EXPECT_EQ(snapshot(), expected);
}

}  // namespace
}  // namespace devlib::testing
