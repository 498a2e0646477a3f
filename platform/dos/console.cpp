#include "platform/dos/console.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/memory/device_map.h"

namespace platform {

namespace {
constexpr uint32_t CURSOR_COLUMN = linear(BIOS_DATA_SEG, BIOS_CURSOR_COLUMN_OFF);
constexpr uint32_t CURSOR_ROW = linear(BIOS_DATA_SEG, BIOS_CURSOR_ROW_OFF);
constexpr uint32_t FONT = linear(SYSTEM_FONT_SEG, 0);
}  // namespace

void Console::write(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    // The cursor is kept in locals while the bytes are drawn: nothing else looks at the
    // BIOS data area until the write is over.
    int column = memory_.read8(CURSOR_COLUMN);
    int line = memory_.read8(CURSOR_ROW);
    // A cursor placed off the console by a program comes back to its edge.
    column = std::min(column, CONSOLE_COLUMNS - 1);
    line = std::min(line, CONSOLE_LINES - 1);
    screen_ = nullptr;  // asked for at the first glyph, so that the page counts one write
    for (uint8_t c : bytes) put(c, column, line);
    screen_ = nullptr;
    memory_.write8(CURSOR_COLUMN, uint8_t(column));
    memory_.write8(CURSOR_ROW, uint8_t(line));
    if (sink_) sink_(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Console::put(uint8_t c, int& column, int& line) {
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
}

void Console::new_line(int& line) {
    if (line + 1 < CONSOLE_LINES) {
        ++line;
    } else {
        scroll_up();
    }
}

void Console::draw_glyph(int column, int line, uint8_t c) {
    // In mono layout the eight pixels of a cell's row are one whole byte, leftmost at bit 7,
    // and a cell's eight rows are eight bytes together, its bottom row first.
    if (!screen_) screen_ = memory_.writable(SCREEN_LINEAR, PAGE_BYTES);
    uint8_t* rows = screen_ + mono_offset(int16_t(8 * column), int16_t(line * 8 + 7));
    const uint8_t* glyph = std::as_const(memory_).at(FONT + 8u * c);
    for (int k = 0; k < 8; ++k) rows[7 - k] = glyph[k];
}

void Console::scroll_up() {
    // Mono layout keeps each 8-pixel column's rows together, bottom row first: row y
    // moving to row y - 8 is the column's bytes moving 8 further on.
    constexpr uint32_t COLUMN_BYTES = SCREEN_HEIGHT;
    if (!screen_) screen_ = memory_.writable(SCREEN_LINEAR, PAGE_BYTES);
    uint8_t* screen = screen_;
    for (int column = 0; column < CONSOLE_COLUMNS; ++column) {
        const int16_t x = int16_t(8 * column);
        uint8_t* bottom = screen + mono_offset(x, SCREEN_HEIGHT - 1);
        std::memmove(bottom + 8, bottom, COLUMN_BYTES - 8);
        std::memset(bottom, 0, 8);
    }
}

}  // namespace platform
