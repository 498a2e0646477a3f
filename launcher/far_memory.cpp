/*
 * Converts between segment:offset pointers and linear addresses, and copies or clears blocks
 * through them. A move tracks linear addresses and makes fresh normalised pointers for each chunk.
 * Its direction, chosen once, governs both the order of chunks and the order within one.
 */
#include "launcher/far_memory.h"

#include <algorithm>

namespace launcher {

// Offset comes first here, but FarPtr is built segment first; swapped arguments still compile.
uint32_t far_to_linear(uint16_t offset, uint16_t segment) {
    return (uint32_t(segment) << 4) + offset;
}

FarPtr linear_to_far(uint32_t linear) {
    // Leaves an offset of 0 to 15: 0x12345 becomes 1234:0005.
    return FarPtr{uint16_t(linear >> 4), uint16_t(linear & 0xF)};
}

FarPtr far_advance(FarPtr p, uint32_t count) {
    return FarPtr{uint16_t(p.seg + (count >> 4)), uint16_t(p.off + (count & 0xF))};
}

void far_copy_chunk(Memory& mem, uint16_t source_seg, uint16_t source_off, uint16_t dest_seg,
                    uint16_t dest_off, uint16_t n, bool backwards) {
    const uint32_t source = far_to_linear(source_off, source_seg);
    const uint32_t dest = far_to_linear(dest_off, dest_seg);
    const auto copy_word = [&](uint32_t at) { mem.write16(dest + at, mem.read16(source + at)); };
    const auto copy_byte = [&](uint32_t at) { mem.write8(dest + at, mem.read8(source + at)); };
    if (n == 0) return;
    if (n == 1) {
        copy_byte(0);
        return;
    }
    const uint32_t words = n / 2u;
    if (!backwards) {
        for (uint32_t i = 0; i < words; ++i) copy_word(2 * i);
        copy_byte(n - 1u);  // completes an odd count; repeats the last byte of an even one
    } else {
        // For n = 5, words at 3 and 1, then byte 0; an even n only rewrites byte 0 with the same
        // value.
        for (uint32_t i = 0; i < words; ++i) copy_word(n - 2u - 2 * i);
        copy_byte(0);
    }
}

void far_move(Memory& mem, uint16_t source_seg, uint16_t source_off, uint16_t dest_seg,
              uint16_t dest_off, uint32_t count) {
    uint32_t source = far_to_linear(source_off, source_seg);
    uint32_t dest = far_to_linear(dest_off, dest_seg);
    // Moving up starts at the tail, so overlapping source bytes are read before being overwritten.
    const bool backwards = source < dest;
    if (backwards) {
        source += count;
        dest += count;
    }
    while (count > 0) {
        const uint16_t chunk = uint16_t(std::min<uint32_t>(FAR_CHUNK_MAX, count));
        // Moving 70000 bytes up takes bytes 4480 to 69999, then 0 to 4479.
        if (backwards) {
            source -= chunk;
            dest -= chunk;
        }
        const FarPtr s = linear_to_far(source);
        const FarPtr d = linear_to_far(dest);
        far_copy_chunk(mem, s.seg, s.off, d.seg, d.off, chunk, backwards);
        if (!backwards) {
            source += chunk;
            dest += chunk;
        }
        count -= chunk;
    }
}

void far_zero(Memory& mem, uint16_t seg, uint16_t off, uint16_t n, bool from_end) {
    uint32_t start = far_to_linear(off, seg);
    if (from_end) start -= n;
    n = std::min(n, FAR_CHUNK_MAX);
    // For n = 5 this clears byte 4, the loop bytes 0 to 3.
    if (n & 1) mem.write8(start + n - 1u, 0);
    for (uint32_t i = 0; i < n / 2u; ++i) mem.write16(start + 2 * i, 0);
}

}  // namespace launcher
