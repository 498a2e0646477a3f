/*
 * Reads the console cursor straight from memory but moves it through an interrupt, so the system
 * carries out the move.
 */
#include "scriptapi/console_cursor.h"

#include "platform/memory/device_map.h"

namespace scriptapi {

namespace {
constexpr uint8_t VIDEO_SET_CURSOR = 0x02;
constexpr uint8_t DISPLAY_PAGE_0 = 0;
}  // namespace

ConsoleCursor read_console_cursor(const platform::Memory& mem) {
    // Filled by position, column before row as the struct declares them; set_console_cursor takes
    // the row first, and mixing up the two orders still compiles.
    return {mem.read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_COLUMN_OFF)),
            mem.read8(platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CURSOR_ROW_OFF))};
}

void set_console_cursor(devlib::Device& d, uint8_t row, uint8_t column) {
    platform::Registers regs;
    regs.set_ah(VIDEO_SET_CURSOR);
    regs.set_bh(DISPLAY_PAGE_0);
    regs.set_dh(row);
    regs.set_dl(column);
    d.bus.interrupt(platform::VECTOR_VIDEO, regs);
}

}  // namespace scriptapi
