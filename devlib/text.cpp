/*
 * Draws a string by blitting one glyph per character and stepping x by a cell; a number is first
 * spelled out in decimal, then drawn the same way.
 */
#include "devlib/text.h"

#include <array>

#include "devlib/blit.h"

namespace devlib {

void scr_text(Device& d, int16_t x, int16_t y, std::string_view text, const GlyphSource& glyphs) {
    text = text.substr(0, text.find('\0'));
    for (char ch : text) {
        uint8_t code = uint8_t(ch);
        if (code >= 'a' && code <= 'z') code = uint8_t(code - 'a' + 'A');
        if (code >= FONT_FIRST_CODE && code <= FONT_LAST_CODE) {
            scr_blit(d, x, uint16_t(y), glyphs.glyph(code));
        }
        x = int16_t(x + FONT_CELL_WIDTH);
    }
}

void scr_number(Device& d, int16_t x, int16_t y, int32_t value, const GlyphSource& glyphs) {
    std::array<char, 30> buffer{};
    // The magnitude in 32 unsigned bits, so the most negative value keeps all its digits.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // Ten digits hold the largest magnitude, 2147483648. They are collected lowest first, so -305
    // gives 5, 0, 3 and the last loop reverses them.
    std::array<char, 10> digits{};
    size_t n = 0;
    // The body runs before the test, so 0 still yields one digit.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    size_t len = 0;
    if (value < 0) buffer[len++] = '-';
    while (n > 0) buffer[len++] = digits[--n];
    scr_text(d, x, y, std::string_view(buffer.data(), len), glyphs);
}

}  // namespace devlib
