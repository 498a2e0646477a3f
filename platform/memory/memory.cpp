/*
 * Moves blocks through the wrapping address space and sums write counts for watchers. A block that
 * stays below the top is counted page by page and handed to the host's memory functions; one that
 * runs past it goes byte by byte through read8 and write8, which wrap and count by themselves.
 */
#include "platform/memory/memory.h"

#include <algorithm>

namespace platform {

void Memory::read_block(uint32_t address, std::span<uint8_t> out) const {
    if (out.empty()) return;  // an empty span may carry no pointer at all
    address &= ADDRESS_MASK;
    if (contiguous(address, uint32_t(out.size()))) {
        std::memcpy(out.data(), &bytes_[address], out.size());
        return;
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] = read8(address + uint32_t(i));
}

uint64_t Memory::generation_of_pages(uint32_t address, uint32_t count) const {
    uint64_t sum = untracked_writes_;
    const uint32_t first = (address & ADDRESS_MASK) >> WRITE_PAGE_SHIFT;
    const uint32_t pages = pages_touched(address, count);
    // The modulo carries a block over the top: 0x20 bytes from 0xFFFF0 touch pages 2047 and 0.
    for (uint32_t i = 0; i < pages; ++i) sum += page_writes_[(first + i) % WRITE_PAGES];
    return sum;
}

void Memory::write_block(uint32_t address, std::span<const uint8_t> in) {
    if (in.empty()) return;
    address &= ADDRESS_MASK;
    if (contiguous(address, uint32_t(in.size()))) {
        count_writes(address, uint32_t(in.size()));
        std::memcpy(&bytes_[address], in.data(), in.size());
        return;
    }
    for (size_t i = 0; i < in.size(); ++i) write8(address + uint32_t(i), in[i]);
}

namespace {

// Clears [p, p + count) in pieces, leaving alone those that are zero already: memory
// never written reads as zero pages, which then stay out of the host's memory.
void clear_untouched_kept(uint8_t* p, uint32_t count) {
    constexpr uint32_t PIECE = 4096;
    static const uint8_t zeros[PIECE] = {};
    while (count > 0) {
        const uint32_t n = std::min(count, PIECE);
        if (std::memcmp(p, zeros, n) != 0) std::memset(p, 0, n);
        p += n;
        count -= n;
    }
}

}  // namespace

void Memory::fill(uint32_t address, uint32_t count, uint8_t value) {
    address &= ADDRESS_MASK;
    if (contiguous(address, count)) {
        // Counted even where the bytes already hold the value, so a generation can move although
        // nothing changed.
        count_writes(address, count);
        if (value == 0)
            clear_untouched_kept(&bytes_[address], count);
        else
            std::memset(&bytes_[address], value, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(address + i, value);
}

void Memory::copy(uint32_t destination, uint32_t source, uint32_t count) {
    destination &= ADDRESS_MASK;
    source &= ADDRESS_MASK;
    // Here a forward move rereads bytes it has just written, which memmove would not do. Copying 6
    // bytes from 100 to 102 repeats the pair at 100 and 101 up to 107, so this case takes the byte
    // loop.
    const bool overlapping_upwards = source < destination && destination < source + count;
    if (contiguous(destination, count) && contiguous(source, count) && !overlapping_upwards) {
        count_writes(destination, count);
        std::memmove(&bytes_[destination], &bytes_[source], count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) write8(destination + i, read8(source + i));
}

}  // namespace platform
