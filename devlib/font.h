#pragma once
// The 5-pixel font: 52 glyphs of 4 x 5 pixels for the character codes 39 (') to 90 (Z),
// each a 20-byte bitmap for scr_blit: origin 0, 0, H = 5, one narrow strip of 5 rows
// A, B, K with A = B = the row's pixels in the high nibble and K = 0 (black where set,
// transparent elsewhere), then the closing 0. Glyph of code c at byte 20 * (c - 39).
//
// The launcher draws from FONT_TABLE and copies it into the font area of the work file
// (1CE4:0000); the interpreter carries no font and draws from that copy.

#include <array>
#include <cstdint>
#include <span>

#include "platform/memory/memory.h"

namespace devlib {

constexpr uint8_t FONT_FIRST_CODE = 39;
constexpr uint8_t FONT_LAST_CODE = 90;
constexpr int FONT_GLYPHS = FONT_LAST_CODE - FONT_FIRST_CODE + 1;  // 52
constexpr uint32_t FONT_GLYPH_BYTES = 20;
constexpr uint32_t FONT_BYTES = FONT_GLYPHS * FONT_GLYPH_BYTES;  // 1040
constexpr int FONT_ROWS = 5;
constexpr int FONT_CELL_WIDTH = 5;  // pixels from one character to the next

// The font sheet: five hex digits per glyph, one per pixel row, top row first, bit 3 of
// a digit the leftmost pixel. Laid out in four columns of 13 codes.
struct FontSheetEntry {
    uint8_t code;
    char ch;
    uint32_t rows;
};
constexpr int FONT_SHEET_ROWS = 13;
constexpr int FONT_SHEET_COLUMNS = 4;
// clang-format off
constexpr FontSheetEntry FONT_SHEET[FONT_SHEET_ROWS][FONT_SHEET_COLUMNS] = {
    {{39, '\'', 0x44000}, {52, '4', 0x26AF2}, {65, 'A', 0x69F99}, {78, 'N', 0x9DB99}},
    {{40, '(',  0x24442}, {53, '5', 0xF8E1E}, {66, 'B', 0xE9E9E}, {79, 'O', 0x69996}},
    {{41, ')',  0x42224}, {54, '6', 0x68E96}, {67, 'C', 0x69896}, {80, 'P', 0xE9E88}},
    {{42, '*',  0x09669}, {55, '7', 0xF1244}, {68, 'D', 0xE999E}, {81, 'Q', 0x699A5}},
    {{43, '+',  0x04E40}, {56, '8', 0x69696}, {69, 'E', 0xF8E8F}, {82, 'R', 0xE9E99}},
    {{44, ',',  0x00224}, {57, '9', 0x69716}, {70, 'F', 0xF8E88}, {83, 'S', 0x7861E}},
    {{45, '-',  0x00700}, {58, ':', 0x66066}, {71, 'G', 0x78B97}, {84, 'T', 0xF4444}},
    {{46, '.',  0x00066}, {59, ';', 0x60624}, {72, 'H', 0x99F99}, {85, 'U', 0x9999F}},
    {{47, '/',  0x22244}, {60, '<', 0x12421}, {73, 'I', 0x72227}, {86, 'V', 0x999A4}},
    {{48, '0',  0x69996}, {61, '=', 0x0F0F0}, {74, 'J', 0x11196}, {87, 'W', 0x999F9}},
    {{49, '1',  0x26222}, {62, '>', 0x84248}, {75, 'K', 0x9ACA9}, {88, 'X', 0x99699}},
    {{50, '2',  0x6924F}, {63, '?', 0x69202}, {76, 'L', 0x8888F}, {89, 'Y', 0x99648}},
    {{51, '3',  0x69296}, {64, '@', 0x71F9F}, {77, 'M', 0x9F999}, {90, 'Z', 0xF124F}},
};
// clang-format on

namespace font_detail {

constexpr const FontSheetEntry& sheet_entry(int glyph) {
    return FONT_SHEET[glyph % FONT_SHEET_ROWS][glyph / FONT_SHEET_ROWS];
}

constexpr bool sheet_in_code_order() {
    for (int g = 0; g < FONT_GLYPHS; ++g) {
        if (sheet_entry(g).code != FONT_FIRST_CODE + g ||
            sheet_entry(g).ch != char(sheet_entry(g).code)) {
            return false;
        }
    }
    return true;
}
static_assert(sheet_in_code_order(), "the sheet lists codes 39..90 down its columns");

constexpr std::array<uint8_t, FONT_BYTES> build_table() {
    std::array<uint8_t, FONT_BYTES> t{};
    for (int g = 0; g < FONT_GLYPHS; ++g) {
        uint8_t* glyph = t.data() + FONT_GLYPH_BYTES * uint32_t(g);
        glyph[0] = 0;  // origin x
        glyph[1] = 0;  // origin y
        glyph[2] = FONT_ROWS;
        glyph[3] = 4;  // width byte of one narrow strip
        for (int r = 0; r < FONT_ROWS; ++r) {
            uint8_t pixels =
                uint8_t(((sheet_entry(g).rows >> (4 * (FONT_ROWS - 1 - r))) & 0xF) << 4);
            glyph[4 + 3 * r] = pixels;      // A
            glyph[4 + 3 * r + 1] = pixels;  // B
            glyph[4 + 3 * r + 2] = 0;       // K
        }
        glyph[19] = 0;  // end of strips
    }
    return t;
}

}  // namespace font_detail

constexpr std::array<uint8_t, FONT_BYTES> FONT_TABLE = font_detail::build_table();

// Where a program's text routine finds its glyphs: 1040 bytes, glyph k at 20 * k.
class GlyphSource {
  public:
    // The launcher's own table.
    static GlyphSource builtin() { return GlyphSource(FONT_TABLE.data()); }
    // The copy in the font area of device memory, read as it stands at drawing time.
    static GlyphSource font_area(const platform::Memory& memory);

    // The bitmap of a code 39..90.
    std::span<const uint8_t> glyph(uint8_t code) const {
        return {glyphs_ + FONT_GLYPH_BYTES * uint32_t(code - FONT_FIRST_CODE), FONT_GLYPH_BYTES};
    }

  private:
    explicit GlyphSource(const uint8_t* glyphs) : glyphs_(glyphs) {}
    const uint8_t* glyphs_;
};

}  // namespace devlib
