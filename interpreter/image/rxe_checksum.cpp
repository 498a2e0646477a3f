/*
 * Adds up 16-bit words modulo 65536, moving the segment forward after each piece; zero paragraphs
 * give 0.
 */
#include "interpreter/image/rxe_checksum.h"

#include <algorithm>

namespace interpreter {

namespace {
// 32 KB, so offsets within a piece end at 0x7FFE and fit 16 bits; 0x1800 paragraphs take three
// pieces.
constexpr uint16_t PIECE_PARAGRAPHS = 0x800;
}

uint16_t rxe_checksum(const platform::Memory& memory, uint16_t segment, uint16_t paragraphs) {
    uint16_t sum = 0;
    while (paragraphs != 0) {
        const uint16_t piece = std::min(paragraphs, PIECE_PARAGRAPHS);
        for (uint32_t offset = 0; offset < 16u * piece; offset += 2)
            sum = uint16_t(sum + memory.read16(platform::linear(segment, uint16_t(offset))));
        segment = uint16_t(segment + piece);
        paragraphs = uint16_t(paragraphs - piece);
    }
    return sum;
}

}  // namespace interpreter
