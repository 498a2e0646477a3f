#include "platform/dos/console.h"

#include <cstring>

#include "platform/memory/device_map.h"

namespace platform {

namespace {
constexpr uint32_t CURSOR_COLUMN = linear(BIOS_DATA_SEG, BIOS_CURSOR_COLUMN_OFF);
constexpr uint32_t CURSOR_ROW = linear(BIOS_DATA_SEG, BIOS_CURSOR_ROW_OFF);
constexpr uint32_t FONT = linear(SYSTEM_FONT_SEG, 0);
}  // namespace

void Console::write(std::span<const uint8_t> bytes) {
    for (uint8_t c : bytes) put(c);
    if (sink_ && !bytes.empty())
        sink_(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Console::put(uint8_t c) {
    int column = memory_.read8(CURSOR_COLUMN);
    int line = memory_.read8(CURSOR_ROW);
    // A cursor placed off the console by a program comes back to its edge.
    if (column >= CONSOLE_COLUMNS) column = CONSOLE_COLUMNS - 1;
    if (line >= CONSOLE_LINES) line = CONSOLE_LINES - 1;
    switch (c) {
        case '\r':
            column = 0;
            break;
        case '\n':
            new_line(line);
            break;
        case '\b':
            if (column > 0) --column;
            break;
        case 0x07:  // bell: nothing to draw
            break;
        default:
            draw_glyph(column, line, c);
            if (++column == CONSOLE_COLUMNS) {
                column = 0;
                new_line(line);
            }
            break;
    }
    memory_.write8(CURSOR_COLUMN, uint8_t(column));
    memory_.write8(CURSOR_ROW, uint8_t(line));
}

void Console::new_line(int& line) {
    if (line + 1 < CONSOLE_LINES) {
        ++line;
    } else {
        scroll_up();
    }
}

void Console::draw_glyph(int column, int line, uint8_t c) {
    // In mono layout the eight pixels of a cell's row are one whole byte, leftmost at bit 7.
    const int16_t x = int16_t(8 * column);
    for (int k = 0; k < 8; ++k) {
        const int16_t y = int16_t(line * 8 + k);
        memory_.write8(SCREEN_LINEAR + mono_offset(x, y),
                       memory_.read8(FONT + 8u * c + uint32_t(k)));
    }
}

void Console::scroll_up() {
    // Mono layout keeps each 8-pixel column's rows together, bottom row first: row y
    // moving to row y - 8 is the column's bytes moving 8 further on.
    constexpr uint32_t COLUMN_BYTES = SCREEN_HEIGHT;
    uint8_t* screen = memory_.writable(SCREEN_LINEAR, PAGE_BYTES);
    for (int column = 0; column < CONSOLE_COLUMNS; ++column) {
        const int16_t x = int16_t(8 * column);
        uint8_t* bottom = screen + mono_offset(x, SCREEN_HEIGHT - 1);
        std::memmove(bottom + 8, bottom, COLUMN_BYTES - 8);
        std::memset(bottom, 0, 8);
    }
}

}  // namespace platform
