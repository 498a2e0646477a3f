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
    // Mono layout: the byte of pixel (x, y) is 64 * (15 - x / 8) + (63 - y), bit 7 the
    // leftmost pixel, so a glyph row of a cell is one whole byte.
    const uint32_t block = CONSOLE_PAGE + 64u * uint32_t(15 - column);
    for (int k = 0; k < 8; ++k) {
        const int y = line * 8 + k;
        memory_.write8(block + uint32_t(63 - y), memory_.read8(FONT + 8u * c + uint32_t(k)));
    }
}

void Console::scroll_up() {
    // In each 8-pixel column, row y moves to row y - 8: offset (63 - y) grows by 8.
    for (uint32_t column = 0; column < 16; ++column) {
        uint8_t* block = memory_.at(CONSOLE_PAGE + 64u * column);
        std::memmove(block + 8, block, 56);
        std::memset(block, 0, 8);
    }
}

}  // namespace platform
