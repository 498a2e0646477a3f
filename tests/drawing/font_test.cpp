/*
 * Checks the built-in font table against a text copy of the font sheet, then checks that glyphs
 * read from device memory match it. parse_sheet turns the sheet into pairs of code and row digits,
 * and the first test compares each pair with the bytes at that code's place in FONT_TABLE. The
 * second test copies the table into the font area and reads it back through GlyphSource.
 */
#include "devlib/font.h"

#include <sstream>
#include <string>

#include "drawing_fixture.h"

namespace devlib::testing {
namespace {

// The font sheet as it was drawn up: code, character, five hex digits of rows.
constexpr const char* FONT_SHEET_TEXT = R"(
| 39 | ' | 44000 | 52 | 4 | 26AF2 | 65 | A | 69F99 | 78 | N | 9DB99 |
| 40 | ( | 24442 | 53 | 5 | F8E1E | 66 | B | E9E9E | 79 | O | 69996 |
| 41 | ) | 42224 | 54 | 6 | 68E96 | 67 | C | 69896 | 80 | P | E9E88 |
| 42 | \* | 09669 | 55 | 7 | F1244 | 68 | D | E999E | 81 | Q | 699A5 |
| 43 | + | 04E40 | 56 | 8 | 69696 | 69 | E | F8E8F | 82 | R | E9E99 |
| 44 | , | 00224 | 57 | 9 | 69716 | 70 | F | F8E88 | 83 | S | 7861E |
| 45 | - | 00700 | 58 | : | 66066 | 71 | G | 78B97 | 84 | T | F4444 |
| 46 | . | 00066 | 59 | ; | 60624 | 72 | H | 99F99 | 85 | U | 9999F |
| 47 | / | 22244 | 60 | < | 12421 | 73 | I | 72227 | 86 | V | 999A4 |
| 48 | 0 | 69996 | 61 | = | 0F0F0 | 74 | J | 11196 | 87 | W | 999F9 |
| 49 | 1 | 26222 | 62 | > | 84248 | 75 | K | 9ACA9 | 88 | X | 99699 |
| 50 | 2 | 6924F | 63 | ? | 69202 | 76 | L | 8888F | 89 | Y | 99648 |
| 51 | 3 | 69296 | 64 | at sign | 71F9F | 77 | M | 9F999 | 90 | Z | F124F |
)";

struct SheetGlyph {
    int code;
    std::string rows;
};

// The character cell is dropped, since only the code and the row digits are compared. The text
// opens with an empty line, which yields no cells and so no glyph.
std::vector<SheetGlyph> parse_sheet() {
    std::vector<SheetGlyph> glyphs;
    std::istringstream lines(FONT_SHEET_TEXT);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream cols(line);
        std::string cell;
        std::getline(cols, cell, '|');  // before the first bar
        while (std::getline(cols, cell, '|')) {
            size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
            cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
        }
        // A sheet line holds four glyphs of three cells each. Writing the bound as i + 2 < size
        // avoids the unsigned wrap that size - 2 would give on an empty line.
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            glyphs.push_back({std::stoi(cells[i]), cells[i + 2]});
    }
    return glyphs;
}

TEST(FontTable, HoldsEveryGlyphOfTheSheet) {
    std::vector<SheetGlyph> sheet = parse_sheet();
    ASSERT_EQ(sheet.size(), size_t(FONT_GLYPHS));
    for (const SheetGlyph& g : sheet) {
        SCOPED_TRACE(g.code);
        // These two must be ASSERTs: a code outside the range would make the pointer below leave
        // the table.
        ASSERT_GE(g.code, FONT_FIRST_CODE);
        ASSERT_LE(g.code, FONT_LAST_CODE);
        const uint8_t* glyph =
            FONT_TABLE.data() + FONT_GLYPH_BYTES * uint32_t(g.code - FONT_FIRST_CODE);
        EXPECT_EQ(glyph[0], 0);  // origin
        EXPECT_EQ(glyph[1], 0);
        EXPECT_EQ(glyph[2], 5);  // rows
        EXPECT_EQ(glyph[3], 4);  // one narrow strip
        for (int r = 0; r < 5; ++r) {
            // Each hex digit is one row of four pixels, moved to the high half of the byte with
            // the leftmost pixel in bit 7. The first row of A is 6, so its byte is 0x60 and the
            // two middle columns are set.
            uint8_t pixels = uint8_t(std::stoi(g.rows.substr(size_t(r), 1), nullptr, 16) << 4);
            EXPECT_EQ(glyph[4 + 3 * r], pixels) << "row " << r << " A";
            EXPECT_EQ(glyph[5 + 3 * r], pixels) << "row " << r << " B";
            EXPECT_EQ(glyph[6 + 3 * r], 0) << "row " << r << " K";
        }
        // The strips end right after the rows: 4 header bytes + 5 rows * 3 bytes = 19.
        EXPECT_EQ(glyph[19], 0);  // end of strips
    }
}

class FontArea : public DrawingTest {};

TEST_F(FontArea, GlyphsAreReadFromDeviceMemoryAsTheyStand) {
    uint32_t area = platform::linear(FONT_AREA_SEG, 0);
    mem().write_block(area, FONT_TABLE);
    GlyphSource copy = GlyphSource::font_area(mem());
    GlyphSource own = GlyphSource::builtin();
    for (int c = FONT_FIRST_CODE; c <= FONT_LAST_CODE; ++c) {
        auto a = copy.glyph(uint8_t(c)), b = own.glyph(uint8_t(c));
        ASSERT_EQ(a.size(), 20u);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << c;
    }
    // Z is glyph 51, so this changes byte 20 * 51 + 4 = 1024 of the area, the first pixel byte of
    // Z. The source made before the write must still show the new value.
    mem().write8(area + 20 * ('Z' - 39) + 4, 0x12);
    EXPECT_EQ(copy.glyph('Z')[1 + 3], 0x12);
}

}  // namespace
}  // namespace devlib::testing
