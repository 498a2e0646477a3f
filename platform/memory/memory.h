#pragma once
// The 1 MiB real-mode address space as plain bytes. Every access wraps at 20 bits,
// byte by byte, so even a word or block that straddles the top of memory stays inside.
//
// Every write is counted per 512-byte page, so a watcher (the LCD asked whether the
// picture it showed is still there) learns in a few loads that nothing was written
// instead of comparing bytes. A raw pointer handed out for writing counts as a write
// anywhere, or of the range it was asked for.

#include <algorithm>
#include <atomic>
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
    Memory()
        : block_(static_cast<uint8_t*>(std::calloc(ADDRESS_SPACE_BYTES, 1))),
          page_writes_(std::make_unique<uint64_t[]>(WRITE_PAGES)) {
        if (!block_) throw std::bad_alloc();
        bytes_ = block_.get();
    }
    Memory(const Memory&) = delete;
    // Each memory of the process has its own: generations of two memories never compare.
    uint64_t id() const { return id_; }
    Memory& operator=(const Memory&) = delete;

    uint8_t read8(uint32_t address) const { return bytes_[address & ADDRESS_MASK]; }
    void write8(uint32_t address, uint8_t value) {
        address &= ADDRESS_MASK;
        bytes_[address] = value;
        ++page_writes_[address >> WRITE_PAGE_SHIFT];
    }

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
    const uint8_t* at(uint32_t address) const { return &bytes_[address & ADDRESS_MASK]; }
    std::span<const uint8_t, ADDRESS_SPACE_BYTES> all() const {
        return std::span<const uint8_t, ADDRESS_SPACE_BYTES>(bytes_, ADDRESS_SPACE_BYTES);
    }

    // Raw pointers for writing. Watchers look only when the machine passes time (a halt
    // or time spent), so a writer uses the pointer before it next halts or spends time:
    // the count it moved when handing the pointer out then covers every write made.
    // at() and all() count as a write anywhere; writable() as a write of its range only,
    // which the caller keeps to.
    uint8_t* at(uint32_t address) {
        ++untracked_writes_;
        return &bytes_[address & ADDRESS_MASK];
    }
    std::span<uint8_t, ADDRESS_SPACE_BYTES> all() {
        ++untracked_writes_;
        return std::span<uint8_t, ADDRESS_SPACE_BYTES>(bytes_, ADDRESS_SPACE_BYTES);
    }
    uint8_t* writable(uint32_t address, uint32_t count) {
        count_writes(address, count);
        return &bytes_[address & ADDRESS_MASK];
    }

    // A number that moves whenever a byte of [address, address + count) may have been
    // written since it was last read; the same number means the same bytes. The counts
    // only grow and do not wrap in any run, so their sum moves when any of them does.
    // Asked for the LCD's frames at every frame interrupt: a block in one or two pages,
    // as a frame on a page boundary is, takes two or three loads.
    uint64_t generation(uint32_t address, uint32_t count) const {
        const uint32_t start = address & ADDRESS_MASK;
        const uint32_t first = start >> WRITE_PAGE_SHIFT;
        const uint32_t last = (start + count - 1) >> WRITE_PAGE_SHIFT;
        if (count == 0 || !contiguous(start, count) || last - first > 1)
            return generation_of_pages(start, count);
        uint64_t sum = untracked_writes_ + page_writes_[first];
        if (last != first) sum += page_writes_[last];
        return sum;
    }

    // The counters generation() adds up, for a watcher that asks about the same block at
    // every frame: the count of the write page that holds `address`, and that of
    // untracked writes. Both live as long as the memory.
    const uint64_t* page_write_counter(uint32_t address) const {
        return &page_writes_[(address & ADDRESS_MASK) >> WRITE_PAGE_SHIFT];
    }
    const uint64_t* untracked_write_counter() const { return &untracked_writes_; }

    static constexpr uint32_t WRITE_PAGE_SHIFT = 9;  // screen pages start on 512-byte bounds
    static constexpr uint32_t WRITE_PAGE_BYTES = 1u << WRITE_PAGE_SHIFT;
    static constexpr uint32_t WRITE_PAGES = ADDRESS_SPACE_BYTES >> WRITE_PAGE_SHIFT;

  private:
    // How many pages from that of `address` on [address, address + count) touches; the
    // last ones may lie past the top, wrapped to the first.
    static uint32_t pages_touched(uint32_t address, uint32_t count) {
        if (count == 0) return 0;
        const uint64_t start = address & ADDRESS_MASK;
        const uint64_t first = start >> WRITE_PAGE_SHIFT;
        const uint64_t last = (start + count - 1) >> WRITE_PAGE_SHIFT;
        return uint32_t(std::min<uint64_t>(last - first + 1, WRITE_PAGES));
    }
    [[gnu::noinline]] uint64_t generation_of_pages(uint32_t address, uint32_t count) const;
    // Counts a write of every page [address, address + count) touches.
    void count_writes(uint32_t address, uint32_t count) {
        const uint32_t first = (address & ADDRESS_MASK) >> WRITE_PAGE_SHIFT;
        const uint32_t pages = pages_touched(address, count);
        for (uint32_t i = 0; i < pages; ++i) ++page_writes_[(first + i) % WRITE_PAGES];
    }

    struct Release {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Release> block_;
    uint8_t* bytes_;
    std::unique_ptr<uint64_t[]> page_writes_;  // writes seen, per page
    uint64_t untracked_writes_ = 0;            // raw pointers handed out for writing anywhere
    const uint64_t id_ = next_id();
    static uint64_t next_id() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
};

}  // namespace platform
