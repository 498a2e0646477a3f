#pragma once
// The register file a software interrupt sees. Native services (BIOS, DOS, the display
// service) take their arguments and give their results here, as on the device.
// CS:IP is the caller's return address (the byte after its INT instruction) and SS:SP
// its stack in device memory, for services that read code bytes after the INT or push
// onto the caller's stack; code that runs natively leaves them zero.

#include <cstdint>

namespace platform {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;
    uint16_t cs = 0, ip = 0;
    uint16_t ss = 0, sp = 0;

    static constexpr uint16_t CARRY_FLAG = 0x0001;

    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t al() const { return uint8_t(ax); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t bl() const { return uint8_t(bx); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    uint8_t dl() const { return uint8_t(dx); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    bool operator==(const Registers&) const = default;

    bool carry() const { return flags & CARRY_FLAG; }
    void set_carry(bool on) {
        flags = on ? uint16_t(flags | CARRY_FLAG) : uint16_t(flags & ~CARRY_FLAG);
    }
};

}  // namespace platform
