#pragma once
// The 1 MiB real-mode address space as plain bytes. Every access wraps at 20 bits,
// byte by byte, so even a word or block that straddles the top of memory stays inside.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "platform/memory/far_ptr.h"

namespace platform {

class Memory {
  public:
    // Zeroed pages from the system, mapped in only once touched: a run holds in host
    // memory the parts of the device's memory it uses, not the whole megabyte.
    Memory() : block_(static_cast<uint8_t*>(std::calloc(ADDRESS_SPACE_BYTES, 1))) {
        if (!block_) throw std::bad_alloc();
        bytes_ = block_.get();
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    uint8_t read8(uint32_t address) const { return bytes_[address & ADDRESS_MASK]; }
    void write8(uint32_t address, uint8_t value) { bytes_[address & ADDRESS_MASK] = value; }

    uint16_t read16(uint32_t address) const {
        return uint16_t(read8(address) | (read8(address + 1) << 8));
    }
    void write16(uint32_t address, uint16_t value) {
        write8(address, uint8_t(value));
        write8(address + 1, uint8_t(value >> 8));
    }
    uint32_t read32(uint32_t address) const {
        return read16(address) | (uint32_t(read16(address + 2)) << 16);
    }
    void write32(uint32_t address, uint32_t value) {
        write16(address, uint16_t(value));
        write16(address + 2, uint16_t(value >> 16));
    }

    uint8_t read8(FarPtr p) const { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }
    uint16_t read16(FarPtr p) const { return read16(p.linear()); }
    void write16(FarPtr p, uint16_t v) { write16(p.linear(), v); }

    // Block operations take linear addresses; a block that runs past the top wraps.
    void read_block(uint32_t address, std::span<uint8_t> out) const;
    void write_block(uint32_t address, std::span<const uint8_t> in);
    void fill(uint32_t address, uint32_t count, uint8_t value);
    // Copies like a forward string move: correct when the blocks do not overlap or the
    // destination lies below the source.
    void copy(uint32_t destination, uint32_t source, uint32_t count);

    // Direct view of a block that does not wrap; for the hot paths of the device library.
    bool contiguous(uint32_t address, uint32_t count) const {
        return (address & ADDRESS_MASK) + uint64_t(count) <= ADDRESS_SPACE_BYTES;
    }
    uint8_t* at(uint32_t address) { return &bytes_[address & ADDRESS_MASK]; }
    const uint8_t* at(uint32_t address) const { return &bytes_[address & ADDRESS_MASK]; }

    std::span<const uint8_t, ADDRESS_SPACE_BYTES> all() const {
        return std::span<const uint8_t, ADDRESS_SPACE_BYTES>(bytes_, ADDRESS_SPACE_BYTES);
    }
    std::span<uint8_t, ADDRESS_SPACE_BYTES> all() {
        return std::span<uint8_t, ADDRESS_SPACE_BYTES>(bytes_, ADDRESS_SPACE_BYTES);
    }

  private:
    struct Release {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Release> block_;
    uint8_t* bytes_;
};

}  // namespace platform
