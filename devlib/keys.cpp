#include "devlib/keys.h"

#include <bit>

#include "platform/memory/device_map.h"

namespace devlib {

uint16_t kbd_test(Device& d, uint16_t column, uint16_t row) {
    const uint16_t select = column < platform::KEY_COLUMNS ? uint16_t(1u << column) : 0;
    d.bus.out16(platform::KEY_MATRIX_PORT, select);
    // The device counts a byte register down before reading so the row lines settle; the
    // modelled matrix settles at once, and the loop only keeps the access sequence.
    volatile uint8_t turns = KBD_SETTLE_TURNS;
    while (turns != 0) turns = uint8_t(turns - 1);
    const uint8_t rows = d.bus.in8(platform::KEY_MATRIX_PORT);
    // 1 rotated right by row + 1: 0x80 for row 0 down to 0x01 for row 7.
    const uint8_t mask = std::rotr(uint8_t{1}, int((row + 1u) & 0x1F));
    return (rows & mask) ? 1 : 0;
}

uint16_t kbd_key(Device& d, uint16_t column, uint16_t row) {
    return kbd_test(d, column, row);
}

uint16_t sys_wait(Device& d, uint16_t n) {
    for (uint32_t halts = 0; halts < n; ++halts) d.bus.hlt();
    return 0;
}

void kbd_flush(Device& d) {
    // The OS's buffer is empty when its head word equals its tail word; the slots are
    // cleared too so that no stale keystroke is left to read.
    platform::Memory& mem = d.mem();
    mem.write16(platform::BIOS_KBD_HEAD, mem.read16(platform::BIOS_KBD_TAIL));
    mem.fill(platform::BIOS_KBD_BUFFER, platform::BIOS_KBD_BUFFER_END - platform::BIOS_KBD_BUFFER,
             0);
}

}  // namespace devlib
