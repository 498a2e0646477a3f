// The C heap of the interpreter's 64 KiB data segment, as the device's
// 16-bit C runtime keeps it: blocks with a 2-byte size header, 2-byte
// granularity, placed first fit (the free block of the lowest address that
// fits); a free block next to another merges with it, and one at the top
// gives its room back to the break. When nothing fits, the break rises,
// but never into the stack.
//
// Layout of the data segment (byte offsets):
//   0x0000 .. HEAP_START     static data of the program (4400 bytes: the
//                            Lua core's and the libraries' tables and
//                            texts, the run-time's data)
//   HEAP_START .. break      the heap
//   break .. STACK_START     free
//   STACK_START .. 0xFFFF    the 4096-byte stack
#ifndef ldevheap_h
#define ldevheap_h

#include <array>
#include <cstdint>

constexpr unsigned DEVICE_STATIC_DATA = 4400;
constexpr unsigned DEVICE_STACK_SIZE = 4096;
constexpr unsigned DEVICE_HEAP_START = DEVICE_STATIC_DATA;
constexpr unsigned DEVICE_STACK_START = 0x10000 - DEVICE_STACK_SIZE;

class DeviceHeap {
  public:
    DeviceHeap();

    // A block for `bytes' user bytes; returns its address (the first user
    // byte, after the header) or 0 when it does not fit.
    uint16_t allocate(unsigned bytes);
    void release(uint16_t address);
    // Resizes in place when it can, else moves; returns the (new) address or
    // 0, the block then being unchanged.
    uint16_t resize(uint16_t address, unsigned bytes);

    uint16_t break_address() const { return static_cast<uint16_t>(break_ * 2); }
    unsigned used_bytes() const { return used_units_ * 2; }
    unsigned used_blocks() const { return used_blocks_; }

  private:
    // Everything is kept in 2-byte units; a block of n units is its header
    // and n - 1 units of data. Every block has at least one data unit, so
    // that a free block's footer never covers its header.
    static constexpr unsigned UNITS = 0x8000;
    static unsigned units_for(unsigned bytes) { return 1 + (bytes + (bytes == 0) + 1) / 2; }

    // The heap is cut into chunks of 64 units; a chunk keeps a bit per unit
    // where a free block starts, and the size of the largest of them. First
    // fit walks the free blocks of one chunk, skips chunks whose largest
    // block is too small, and walks the free blocks of the chunk it stops at.
    static constexpr unsigned CHUNK_UNITS = 64;
    static constexpr unsigned CHUNKS = UNITS / CHUNK_UNITS;
    // Most requests are small (short strings, small tables and their parts):
    // for sizes below HINTED units, the heap also keeps where their first fit
    // can start at the earliest, so that the search begins next to it.
    static constexpr unsigned HINTED = 16;
    static constexpr uint16_t NOWHERE = 0x7FFF;  // a hint above every block

    int find_first_fit(unsigned units);
    int first_fit_in_chunk(unsigned chunk, uint64_t starts, unsigned units) const;
    void add_free(unsigned start, unsigned units);  // a new free block
    void drop_free(unsigned start);                 // a free block that stops being one
    void rescan_chunk(unsigned chunk);
    void lower_hints(unsigned start, unsigned units);
    void raise_hints(unsigned units, unsigned start);
    void free_extent(unsigned start, unsigned units);  // merges; room at the top goes to the break
    bool grow_in_place(unsigned start, unsigned have, unsigned units);

    static constexpr uint16_t FREE = 0x8000;
    unsigned units_at(unsigned start) const { return block_[start] & 0x7FFFu; }

    unsigned start_;
    unsigned limit_;
    unsigned break_;
    unsigned used_units_ = 0;
    unsigned used_blocks_ = 0;
    uint16_t largest_bound_ = 0;  // at least the largest free block: requests above it fail at once
    // No free block of s units or more starts below fit_from_[s]; the last
    // hint serves the larger sizes too.
    alignas(16) std::array<uint16_t, HINTED> fit_from_;
    alignas(16) std::array<uint16_t, CHUNKS> chunk_largest_{};
    std::array<uint64_t, CHUNKS> free_starts_{};
    // At a block's first unit: its units, and FREE when free. At a free
    // block's last unit: its first unit, without FREE (a footer, so that a
    // block freed after it finds it). Other units hold stale words without
    // FREE.
    std::array<uint16_t, UNITS> block_{};
};

#endif
