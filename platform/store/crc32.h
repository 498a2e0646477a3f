#pragma once
// The CRC-32 of a store image (the common reflected polynomial 0xEDB88320, initial and
// final value all ones), computed here so the store needs no compression library.

#include <array>
#include <cstdint>
#include <span>

namespace platform {

namespace crc32_detail {
constexpr std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> TABLE = make_table();
}  // namespace crc32_detail

constexpr uint32_t crc32_of(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) c = crc32_detail::TABLE[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace platform
