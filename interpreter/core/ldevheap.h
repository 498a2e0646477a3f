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

#include <cstdint>
#include <vector>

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
  // and n - 1 units of data.
  static constexpr unsigned UNITS = 0x8000;
  // First fit is found through two levels of summaries: buckets of 8 units
  // (16 bytes) and groups of 64 buckets.
  static constexpr unsigned BUCKET_UNITS = 8;
  static constexpr unsigned BUCKETS = UNITS / BUCKET_UNITS;
  static constexpr unsigned GROUP_BUCKETS = 64;
  static constexpr unsigned GROUPS = BUCKETS / GROUP_BUCKETS;
  static unsigned units_for(unsigned bytes) { return 1 + (bytes + 1) / 2; }

  int find_first_fit(unsigned units);
  int find_summarized(unsigned units);
  bool grow_in_place(unsigned start, unsigned have, unsigned units);
  void set_free(unsigned start, unsigned units);
  void unset_free(unsigned start);
  void free_extent(unsigned start, unsigned units);  // merges; room at the top goes to the break
  // A new free block raises the summaries at once; removing the largest of a
  // bucket marks it, and marked buckets are redone once per operation.
  void rescan(unsigned bucket);
  void summarize_touched();
  void summarize(unsigned bucket);

  unsigned start_;
  unsigned limit_;
  unsigned break_;
  static constexpr uint16_t FREE = 0x8000;
  unsigned units_at(unsigned start) const { return block_[start] & 0x7FFFu; }
  // At a block's first unit: its units, and FREE when free. At a free
  // block's last unit: its first unit, without FREE (a footer, so that a
  // block freed after it finds it). Other units hold stale words without
  // FREE, which no search counts.
  std::vector<uint16_t> block_;
  std::vector<uint16_t> bucket_max_;     // largest free block starting in each bucket
  std::vector<uint16_t> group_max_;      // ... in each group
  uint16_t heap_max_ = 0;                // ... in the whole heap, at least
  unsigned lowest_free_ = UNITS;  // the free block of the lowest address (UNITS: none),
  bool lowest_known_ = true;      // unless it was taken since
  unsigned used_units_ = 0;
  unsigned used_blocks_ = 0;
  unsigned rescan_[4];
  unsigned nrescan_ = 0;
};

#endif
