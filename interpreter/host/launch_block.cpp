/*
 * Fetches everything one 16-bit word at a time through block_word and keeps the results in the
 * host; nothing here writes to the block.
 */
#include "interpreter/host/launch_block.h"

namespace interpreter {

namespace {
uint16_t block_word(Host& host, uint16_t offset) {
    return host.mem().read16(platform::linear(devlib::LAUNCH_BLOCK_SEG, offset));
}

// A slot pointer keeps its segment word first, the reverse of a far pointer in memory.
platform::FarPtr slot_pointer(Host& host, uint16_t offset) {
    // FarPtr takes the segment first, so block words 0x4000, 0x0010 become 4000:0010; read as an
    // ordinary far pointer they would come out swapped.
    return platform::FarPtr{block_word(host, offset), block_word(host, uint16_t(offset + 2))};
}
}  // namespace

bool launch_marker_present(Host& host) {
    return block_word(host, devlib::LAUNCH_MARKER_OFF) == devlib::LAUNCH_MARKER;
}

// Does not check the marker: without it these words are whatever the page holds, so ask
// launch_marker_present first.
void read_chunk_location(Host& host) {
    host.chunk = platform::FarPtr{block_word(host, devlib::LAUNCH_CHUNK_SEGMENT_OFF),
                                  block_word(host, devlib::LAUNCH_CHUNK_OFFSET_OFF)};
    host.chunk_length = block_word(host, devlib::LAUNCH_CHUNK_LENGTH_OFF);
}

void copy_slot_tables(Host& host) {
    for (int k = 0; k < devlib::PICTURE_SLOT_COUNT; ++k)
        host.picture_slots[k] = slot_pointer(
            host, uint16_t(devlib::LAUNCH_PICTURE_SLOTS_OFF + devlib::SLOT_POINTER_BYTES * k));
    for (int s = 0; s < devlib::SAVE_SLOT_COUNT; ++s)
        host.save_slots[s] = slot_pointer(
            host, uint16_t(devlib::LAUNCH_SAVE_SLOTS_OFF + devlib::SLOT_POINTER_BYTES * s));
}

}  // namespace interpreter
