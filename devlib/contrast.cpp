// The LCD contrast as the OS keeps it: the byte at 0040:00E5 holds 2 * level + 0x10,
// and the display service int 0x7C AH = 0x22 applies it. Reading the level back takes
// 0x12 off, so a level read and set again comes out one lower (0x28 reads as 11 and
// goes back as 0x26). That is the device's own rule, and scr_getcontrast keeps it; a
// program that must leave the contrast as it found it comes back to the level the byte
// holds instead (scr_heldcontrast), or every run would lower it by one step.

#include "devlib/screen.h"
#include "platform/memory/device_map.h"

namespace devlib {

namespace {
constexpr uint32_t CONTRAST_BYTE =
    platform::linear(platform::BIOS_DATA_SEG, platform::BIOS_CONTRAST_OFF);
}  // namespace

uint8_t scr_getcontrast(Device& d) {
    return uint8_t(uint8_t(d.mem().read8(CONTRAST_BYTE) - CONTRAST_READ_BASE) >> 1);
}

uint8_t scr_heldcontrast(Device& d) {
    const uint8_t byte = d.mem().read8(CONTRAST_BYTE);
    if (byte < CONTRAST_BYTE_BASE) return scr_getcontrast(d);
    return uint8_t((byte - CONTRAST_BYTE_BASE) >> 1);
}

void scr_setcontrast(Device& d, uint8_t level) {
    const uint8_t byte = platform::contrast_byte(level);
    d.mem().write8(CONTRAST_BYTE, byte);
    platform::Registers r;
    r.set_ah(DISPLAY_SET_CONTRAST);
    r.set_al(byte);
    r.set_bl(0);
    d.bus.interrupt(platform::VECTOR_DISPLAY_SERVICE, r);
}

}  // namespace devlib
