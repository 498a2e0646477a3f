#pragma once
// The checksum of a code image in device memory: the 16-bit sum, wrapping around, of
// its little-endian words, taken from `segment` for `paragraphs` paragraphs in pieces
// of at most 0x800 paragraphs (32 KiB, what one segment's offsets reach comfortably),
// the segment advanced after each piece. The stub header keeps the sum its code image
// is expected to have; this build's stub does not compare it at start.

#include <cstdint>

#include "platform/memory/memory.h"

namespace interpreter {

uint16_t rxe_checksum(const platform::Memory& memory, uint16_t segment, uint16_t paragraphs);

}  // namespace interpreter
