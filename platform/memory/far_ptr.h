#pragma once
// Real-mode addresses: a segment and an offset give the 20-bit linear address
// segment * 16 + offset. The sum wraps at 1 MiB, as on the device, so no address
// computed here can leave the memory array.

#include <cstdint>

namespace platform {

constexpr uint32_t ADDRESS_SPACE_BYTES = 1u << 20;
constexpr uint32_t ADDRESS_MASK = ADDRESS_SPACE_BYTES - 1;

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & ADDRESS_MASK;
}

struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;

    constexpr uint32_t linear() const { return platform::linear(seg, off); }
    constexpr bool is_null() const { return seg == 0 && off == 0; }
    constexpr bool operator==(const FarPtr&) const = default;

    // The normalised form: offset 0..15.
    static constexpr FarPtr from_linear(uint32_t address) {
        address &= ADDRESS_MASK;
        return FarPtr{uint16_t(address >> 4), uint16_t(address & 0xF)};
    }
    // A far address as stored in memory: offset word first, then segment word.
    static constexpr FarPtr from_dword(uint32_t dword) {
        return FarPtr{uint16_t(dword >> 16), uint16_t(dword & 0xFFFF)};
    }
    constexpr uint32_t to_dword() const { return (uint32_t(seg) << 16) | off; }
};

}  // namespace platform
