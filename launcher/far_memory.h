#pragma once
// Address arithmetic and block moves over the 20-bit address space, as the launcher
// does them on the file store. Linear addresses, sizes and differences are 32-bit;
// a chunk never exceeds FAR_CHUNK_MAX bytes, so with a normalised pointer it stays
// inside one segment.

#include <cstdint>

#include "platform/memory/far_ptr.h"
#include "platform/memory/memory.h"

namespace launcher {

using platform::FarPtr;
using platform::Memory;

constexpr uint16_t FAR_CHUNK_MAX = 65520;

uint32_t far_to_linear(uint16_t offset, uint16_t segment);
inline uint32_t far_to_linear(FarPtr p) {
    return far_to_linear(p.off, p.seg);
}
FarPtr linear_to_far(uint32_t linear);
// Raises the segment by count / 16 and the offset by count % 16; not renormalised.
FarPtr far_advance(FarPtr p, uint32_t count);

// Moves count bytes; correct for overlapping blocks.
void far_move(Memory& mem, uint16_t source_seg, uint16_t source_off, uint16_t dest_seg,
              uint16_t dest_off, uint32_t count);
// Copies n <= FAR_CHUNK_MAX bytes in 16-bit words, the odd byte on its own.
void far_copy_chunk(Memory& mem, uint16_t source_seg, uint16_t source_off, uint16_t dest_seg,
                    uint16_t dest_off, uint16_t n, bool backwards);
// Zeroes n bytes (at most FAR_CHUNK_MAX) from the address, or ending just before it.
void far_zero(Memory& mem, uint16_t seg, uint16_t off, uint16_t n, bool from_end);

}  // namespace launcher
